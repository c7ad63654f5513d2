/*
 * Gathers each report's facts from the probes and hands them to the matching Show function. All
 * three readers start with ReadTopBlock, so the ROM, memory, EMS and DOS probes are asked again
 * every time a report is shown; each reader then adds its own facts. ShowReport picks the reader
 * and drawer by the menu number and does nothing for any other number.
 */
#include "reports/report_facts.h"

#include "platform/pc_hardware.h"
#include "probes/disk_drives.h"
#include "probes/ports.h"
#include "probes/processor.h"

namespace okapi::reports {

TopBlockFacts ReadTopBlock(ReportProbes& probes) {
  platform::Machine& machine = probes.machine;
  TopBlockFacts top;
  // Copies the nine bytes that start at kRomDate in the ROM segment one at a time; RomDateText
  // later cuts them to the eight-character date.
  for (size_t i = 0; i < top.rom_date.size(); ++i) {
    top.rom_date[i] = machine.memory.Peek(platform::hw::kRomSegment,
                                          static_cast<uint16_t>(platform::hw::kRomDate + i));
  }
  top.cpu_type = probes::CpuType(machine);
  top.conventional_k = probes::ConventionalK(machine);
  top.available_k = probes::AvailableK(machine);
  // ExtendedK is asked only when CpuType reaches kFirstCpuWithCmos; otherwise extended_k stays 0,
  // and ShowExtended makes the same test, so it is never written.
  if (top.cpu_type >= probes::kFirstCpuWithCmos) top.extended_k = probes::ExtendedK(machine);
  top.ems_present = probes.memory.EmsPresent();
  // The version and page figures are asked only when EmsPresent answered nonzero; otherwise they
  // stay 0, and ShowExpanded writes nothing.
  if (top.ems_present != 0) {
    top.ems_version = probes.memory.EmsVersion();
    top.ems_total_pages = probes.memory.EmsTotalPages();
    top.ems_free_pages = probes.memory.EmsFreePages();
  }
  top.dos_version = probes::DosVersion(machine);
  return top;
}

MemoryReportFacts ReadMemoryReport(ReportProbes& probes, const XmsTexts& xms) {
  MemoryReportFacts facts;
  facts.top = ReadTopBlock(probes);
  facts.monitor_type = probes.adapter.AdapterType();
  facts.ega_memory_code = probes.adapter.EgaMemoryCode();
  facts.xms = xms;
  facts.xms_present = probes.memory.XmsPresent();
  return facts;
}

DriveReportFacts ReadDriveReport(ReportProbes& probes) {
  platform::Machine& machine = probes.machine;
  DriveReportFacts facts;
  facts.top = ReadTopBlock(probes);
  facts.floppy = {probes::FloppyType(machine, 0), probes::FloppyType(machine, 1)};
  DriveFigures& drive = facts.drive;
  drive.letter = probes::CurrentDrive(machine);
  const std::string letter(1, drive.letter);
  drive.space = probes::DiskFree(machine, probes.guard, letter);
  drive.directory = probes::CurrentDirectory(machine, probes.guard, letter);
  drive.network = probes::IsNetworkDrive(machine, letter);
  drive.removable = probes::IsRemovableDrive(machine, letter);
  return facts;
}

PortsReportFacts ReadPortsReport(ReportProbes& probes) {
  platform::Machine& machine = probes.machine;
  PortsReportFacts facts;
  facts.top = ReadTopBlock(probes);
  probes::EquipmentList(machine, facts.printers, facts.serial);
  facts.coprocessor = probes::CoprocessorPresent(machine);
  // Ports 0 to 2 fill printer_status in order, and ShowPrinterPorts lays them out from rows 15, 18
  // and 21.
  for (uint16_t port = 0; port < 3; ++port) {
    facts.printer_status[port] = probes::PrinterStatus(machine, port);
  }
  return facts;
}

void ShowReport(int16_t choice, ReportProbes& probes, const XmsTexts& xms,
                const ReportOutput& out) {
  switch (choice) {
    case kMemoryReport:
      ShowMemoryReport(ReadMemoryReport(probes, xms), out);
      break;
    case kDriveReport:
      ShowDriveReport(ReadDriveReport(probes), out);
      break;
    case kPortsReport:
      ShowPortsReport(ReadPortsReport(probes), out);
      break;
  }
}

}  // namespace okapi::reports
