/*
 * Turns HostFacts into boot-time values: the equipment word, the base and extended memory sizes
 * and the ROM date and model. BootHardware writes these into the BIOS data area, CMOS and ROM and
 * then sets up the disk, printer, EMS and XMS services from the same facts. It reads
 * video.config.crtc_low, so the video configuration must be settled before it runs.
 */
#include "platform/system_bios.h"

#include <algorithm>

#include "platform/bios_data_area.h"
#include "platform/machine.h"
#include "platform/pc_hardware.h"

namespace okapi::platform {

namespace {

constexpr uint32_t kBda = Linear(bda::kSegment, 0);
constexpr uint64_t kFirstMegabyteK = 1024;
constexpr uint8_t kMaxSerialPorts = 7;
constexpr uint8_t kMaxParallelPorts = 3;

}  // namespace

uint16_t EquipmentWordFor(const HostFacts& facts, uint8_t crtc_low) {
  // Any CRTC value other than the monochrome one is treated as colour 80-column.
  uint16_t word = crtc_low == hw::kMonoCrtcLow ? bda::kEquipVideoMono : bda::kEquipVideoColour80;
  const auto diskettes = std::count_if(facts.diskette_types.begin(), facts.diskette_types.end(),
                                       [](uint8_t type) { return type != 0; });
  if (diskettes > 0) {
    // The field holds the drive count minus one, so two drives store 1 in it along with the
    // presence bit.
    word |=
        bda::kEquipDiskettes | static_cast<uint16_t>((diskettes - 1) << bda::kEquipDiskettesShift);
  }
  if (facts.fpu) word |= bda::kEquipCoprocessor;
  // Counts are capped at what each field can hold: 7 serial ports and 3 parallel ports.
  word |= static_cast<uint16_t>(std::min(facts.serial_ports, kMaxSerialPorts)
                                << bda::kEquipSerialShift);
  word |= static_cast<uint16_t>(std::min(facts.parallel_ports, kMaxParallelPorts)
                                << bda::kEquipParallelShift);
  return word;
}

uint16_t ExtendedMemoryK(const HostFacts& facts) {
  // For example, 4096 KB of total memory gives 3072; the result is capped at FFFFh because CMOS
  // holds a 16-bit word.
  if (facts.total_memory_k <= kFirstMegabyteK) return 0;
  return static_cast<uint16_t>(std::min<uint64_t>(facts.total_memory_k - kFirstMegabyteK, 0xFFFF));
}

void WriteRomDate(Memory& memory, std::string_view date) {
  const uint32_t at = Linear(hw::kRomSegment, hw::kRomDate);
  for (int i = 0; i < hw::kRomDateLength; ++i) {
    // A shorter date is padded with spaces and a longer one is cut to 8 bytes.
    memory.Byte(at + i) = i < static_cast<int>(date.size()) ? static_cast<uint8_t>(date[i]) : ' ';
  }
  memory.Byte(at + hw::kRomDateLength) = 0;
  memory.Byte(Linear(hw::kRomSegment, hw::kRomModel)) = hw::kModelAt;
}

void WriteBootFacts(const HostFacts& facts, uint8_t crtc_low, Memory& memory, Cmos& cmos) {
  memory.SetWord(kBda + bda::kEquipment, EquipmentWordFor(facts, crtc_low));
  // Base memory is always 640 KB, whatever the facts say.
  memory.SetWord(kBda + bda::kMemorySize, hw::kBaseMemoryK);
  cmos.SetWord(hw::kCmosBaseLow, hw::kBaseMemoryK);
  cmos.SetWord(hw::kCmosExtendedLow, ExtendedMemoryK(facts));
  WriteRomDate(memory, facts.bios_date);
}

void Machine::BootHardware(const HostFacts& facts) {
  facts_ = facts;
  WriteBootFacts(facts, video.config.crtc_low, memory, cmos);
  // diskette_types needs an entry for each entry in disk.drives.
  for (size_t drive = 0; drive < disk.drives.size(); ++drive) {
    disk.drives[drive] = DiskBios::StandardDrive(facts.diskette_types[drive]);
  }
  printer.ports = std::min(facts.parallel_ports, kMaxParallelPorts);
  printer.status = facts.printer_status;
  ems.SetPagesFor(facts.total_memory_k, facts.available_memory_k);
  ems.Install(memory);
  // The INT 67h vector is set only when Install leaves EMS installed.
  if (ems.installed) SetVector(0x67, ExpandedMemory::kEntry);
  xms.free_k = facts.available_memory_k;
}

uint16_t Machine::GetEquipment() {
  // This reads back whatever word is stored now, through raw access, so it never runs the input
  // hook.
  return memory.Word(kBda + bda::kEquipment);
}

uint16_t Machine::GetMemorySize() {
  return memory.Word(kBda + bda::kMemorySize);
}

}  // namespace okapi::platform
