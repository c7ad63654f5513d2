// The same cases on the fake machine and on the host: the BIOS data area and CMOS words, the
// equipment word, INT 12h, the ROM date and the diskette answers agree with the machine's facts
// the same way on both, so a probe tested on the fake reads the same on the host.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fixture_fact_source.h"
#include "platform/bios_data_area.h"
#include "platform/fake/fake_machine.h"
#include "platform/host/headless_host_machine.h"
#include "platform/host/host_machine.h"
#include "platform/pc_hardware.h"
#include "pty_pair.h"

namespace okapi::platform {
namespace {

using host::testing::FixtureSource;
using host::testing::PtyPair;

// The fake's typical machine, told by fixture files as the host would read them.
std::shared_ptr<FixtureSource> TypicalHostFiles() {
  // Each entry is a file or folder the host reads one fact from. HostBootsWithTheFactsItReads
  // expects the facts read from these to equal a default FakeMachine's, so a change to the fake's
  // typical facts needs the matching change here.
  auto source = std::make_shared<FixtureSource>();
  source->files["/proc/meminfo"] = "MemTotal: 4096 kB\nMemAvailable: 3072 kB\n";
  source->files["/proc/cpuinfo"] = "flags\t\t: fpu vme\n";
  source->files["/sys/class/dmi/id/bios_date"] = "04/15/1991\n";
  source->folders["/sys/block"] = {"fd0"};
  // Only drive A is given a CMOS type, and only fd0 is listed.
  source->diskette_cmos_types[0] = 4;
  source->folders["/sys/class/printer"] = {"lp0"};
  // A raw printer register, not a status byte; the last test expects GetStatus(0) to answer 0x90
  // from it.
  source->printer_registers[0] = 0xDF;
  source->files["/proc/tty/driver/serial"] =
      "serinfo:1.0\n0: uart:16550A port:000003F8\n1: uart:16550A port:000002F8\n";
  return source;
}

// A machine under test, with whatever it needs to stay alive.
struct Subject {
  // Members are destroyed in reverse order, so the machine, which is handed the pty's slave side,
  // goes before the pty closes. Fake and headless subjects leave this null.
  std::unique_ptr<PtyPair> pty;
  std::unique_ptr<Machine> machine;
};

// The slave side is both the terminal the machine reads and the one it writes. The environment
// lookup answers only TERM, so the runner's own environment cannot change what the host sees.
Subject Host(std::shared_ptr<host::FactSource> source) {
  Subject subject;
  subject.pty = std::make_unique<PtyPair>();
  const host::EnvironmentLookup xterm = [](const char* name) -> const char* {
    return std::string_view(name) == "TERM" ? "xterm-256color" : nullptr;
  };
  subject.machine = std::make_unique<host::HostMachine>(subject.pty->slave(), subject.pty->slave(),
                                                        xterm, source);
  return subject;
}

struct MachineKind {
  const char* name;
  std::function<Subject()> make;
};

// Every TEST_P below runs once per entry, on a fresh subject from its make function. The name
// becomes the test's suffix, so it must be unique and made of letters, digits and underscores.
const MachineKind kKinds[] = {
    {"Fake",
     [] {
       return Subject{nullptr, std::make_unique<FakeMachine>()};
     }},
    {"FakeWithNothing",
     [] {
       auto fake = std::make_unique<FakeMachine>();
       // Every fact is reset to HostFacts defaults, then given a date in the MM/DD/YY form so
       // RomDateHasTheBiosForm still holds. Reboot is what writes the data area, CMOS and ROM from
       // boot_facts.
       fake->boot_facts = HostFacts{};
       fake->boot_facts.bios_date = "01/01/80";
       fake->Reboot();
       return Subject{nullptr, std::move(fake)};
     }},
    {"HostWithTypicalFiles", [] { return Host(TypicalHostFiles()); }},
    {"HostWithEmptyFiles", [] { return Host(std::make_shared<FixtureSource>()); }},
    {"ThisHost", [] { return Host(host::MakeLinuxFactSource()); }},
    // The host machine without a terminal, as the reports printed from the command line use it.
    {"HeadlessWithTypicalFiles",
     [] {
       return Subject{nullptr, std::make_unique<host::HeadlessHostMachine>(TypicalHostFiles())};
     }},
    {"HeadlessThisHost",
     [] {
       return Subject{nullptr,
                      std::make_unique<host::HeadlessHostMachine>(host::MakeLinuxFactSource())};
     }},
};

class BiosContractTest : public ::testing::TestWithParam<MachineKind> {
 protected:
  void SetUp() override { subject_ = GetParam().make(); }
  Machine& machine() { return *subject_.machine; }
  const HostFacts& facts() { return machine().facts(); }

  // The index goes out on the select port and the value comes back on the data port. Interrupts
  // stay off between the two, so no other code can select another index in the gap.
  uint8_t CmosRead(uint8_t index) {
    machine().DisableInterrupts();
    machine().Out(hw::kCmosSelect, index);
    const uint8_t value = machine().In(hw::kCmosData);
    machine().EnableInterrupts();
    return value;
  }
  // Low byte at low, high byte at low + 1: a base memory of 640 (0x0280) reads 0x80 and then 0x02.
  uint16_t CmosWord(uint8_t low) {
    return static_cast<uint16_t>(CmosRead(low) | CmosRead(static_cast<uint8_t>(low + 1)) << 8);
  }
  int DisketteCount() {
    return (facts().diskette_types[0] != 0 ? 1 : 0) + (facts().diskette_types[1] != 0 ? 1 : 0);
  }

 private:
  Subject subject_;
};

// Base memory is 640 K whatever the facts. Extended memory is the total above the first 1024 K,
// held to 16 bits: 4096 K total gives 3072, and 1000 K gives 0.
TEST_P(BiosContractTest, MemorySizeWordsAgree) {
  EXPECT_EQ(machine().GetMemorySize(), 640);
  EXPECT_EQ(machine().memory.PeekWord(bda::kSegment, bda::kMemorySize), 640);
  EXPECT_EQ(CmosWord(hw::kCmosBaseLow), 640);
  const uint64_t above_1mb = facts().total_memory_k > 1024 ? facts().total_memory_k - 1024 : 0;
  EXPECT_EQ(CmosWord(hw::kCmosExtendedLow), std::min<uint64_t>(above_1mb, 65535));
}

TEST_P(BiosContractTest, EquipmentWordTellsTheFacts) {
  const uint16_t word = machine().GetEquipment();
  EXPECT_EQ(word, machine().memory.PeekWord(bda::kSegment, bda::kEquipment));
  // Bits 14-15 count printers up to 3 and bits 9-11 serial ports up to 7. Bit 1 is the
  // coprocessor, bit 0 any diskette, bits 6-7 the diskette count less one, and bits 4-5 the video
  // mode.
  EXPECT_EQ(word >> 14, std::min<int>(facts().parallel_ports, 3));
  EXPECT_EQ((word & 0x0E00) >> 9, std::min<int>(facts().serial_ports, 7));
  EXPECT_EQ((word & 0x0002) != 0, facts().fpu);
  EXPECT_EQ((word & 0x0001) != 0, DisketteCount() > 0);
  if (DisketteCount() > 0) {
    EXPECT_EQ(((word >> 6) & 3) + 1, DisketteCount());
  }
  EXPECT_EQ(word & 0x0030, 0x0020);  // 80 x 25 colour
}

TEST_P(BiosContractTest, RomDateHasTheBiosForm) {
  std::string rom;
  for (uint16_t i = 0; i < 9; ++i) {
    rom += static_cast<char>(machine().memory.Peek(hw::kRomSegment, hw::kRomDate + i));
  }
  EXPECT_EQ(rom[8], '\0');
  for (int i : {0, 1, 3, 4, 6, 7}) EXPECT_TRUE(rom[i] >= '0' && rom[i] <= '9') << rom;
  EXPECT_EQ(rom[2], '/');
  EXPECT_EQ(rom[5], '/');
  EXPECT_EQ(rom.substr(0, 8), facts().bios_date);
}

TEST_P(BiosContractTest, DisketteAnswersMatchTheEquipmentWord) {
  // Drive 2 is past both diskette types, so it must answer as absent, yet without carry. DL is the
  // installed count whichever drive is asked.
  for (uint8_t drive : {0, 1, 2}) {
    const DriveParamsRegs params = machine().disk.GetDriveParams(drive);
    const DiskTypeRegs kind = machine().disk.GetDiskType(drive);
    EXPECT_FALSE(params.carry);
    EXPECT_FALSE(kind.carry);
    EXPECT_EQ(params.dl_drives, DisketteCount());
    const uint8_t type = drive < 2 ? facts().diskette_types[drive] : 0;
    EXPECT_EQ(params.bl_type, type) << int{drive};
    EXPECT_EQ(params.cx != 0, type != 0) << int{drive};  // no drive: CX = 0, never a phantom
    EXPECT_EQ(kind.ah_type != 0, type != 0) << int{drive};
  }
}

TEST_P(BiosContractTest, PrintersBeyondThePortCountTimeOut) {
  for (uint16_t port = facts().parallel_ports; port < 3; ++port) {
    EXPECT_EQ(machine().printer.GetStatus(port).ah_status, PrinterBios::kTimeOut) << port;
  }
}

TEST_P(BiosContractTest, DriversAnswerWithinTheirFormats) {
  // Only the shape is checked, since ThisHost's figures are not known in advance. The largest free
  // XMS block (AX) stays within the total free (DX). Free EMS pages (BX) stay within the total
  // (DX), and the total stays within kMaxPages.
  EXPECT_EQ(machine().xms.Multiplex(0x4300).al, XmsDriver::kInstalled);
  const XmsRegs free = machine().xms.Call(0x08, 0);
  EXPECT_LE(free.ax, free.dx);
  const EmsRegs pages = machine().ems.Call(0x42);
  EXPECT_LE(pages.bx, pages.dx);
  EXPECT_LE(pages.dx, ExpandedMemory::kMaxPages);
  EXPECT_EQ(machine().GetVector(0x67), ExpandedMemory::kEntry);
}

INSTANTIATE_TEST_SUITE_P(Machines, BiosContractTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Not parameterised. The host fed TypicalHostFiles must read facts equal to a default
// FakeMachine's, field by field, and build the same equipment word.
TEST(BiosContractTest, HostBootsWithTheFactsItReads) {
  Subject host = Host(TypicalHostFiles());
  FakeMachine fake;
  const HostFacts& read = host.machine->facts();
  const HostFacts& typical = fake.facts();
  EXPECT_EQ(read.total_memory_k, typical.total_memory_k);
  EXPECT_EQ(read.available_memory_k, typical.available_memory_k);
  EXPECT_EQ(read.diskette_types, typical.diskette_types);
  EXPECT_EQ(read.parallel_ports, typical.parallel_ports);
  EXPECT_EQ(read.printer_status, typical.printer_status);
  EXPECT_EQ(read.serial_ports, typical.serial_ports);
  EXPECT_EQ(read.fpu, typical.fpu);
  EXPECT_EQ(read.bios_date, typical.bios_date);
  EXPECT_EQ(host.machine->GetEquipment(), fake.GetEquipment());
  // The host asks the printer afresh on every call.
  EXPECT_EQ(host.machine->printer.GetStatus(0).ah_status, 0x90);
}

}  // namespace
}  // namespace okapi::platform
