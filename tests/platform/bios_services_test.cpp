// The BIOS, processor and driver services of the stand-in PC, played by the fake machine.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/bios_data_area.h"
#include "platform/fake/fake_machine.h"
#include "platform/pc_hardware.h"
#include "platform/system_bios.h"
#include "tests/support/case_table.h"

namespace okapi::platform {
namespace {

using test_support::EachCase;

constexpr uint32_t kBda = Linear(bda::kSegment, 0);

// Nine bytes: the eight date characters and the byte after them, so a missing NUL shows in the
// result.
std::string RomBytes(Machine& machine) {
  std::string bytes;
  for (uint16_t i = 0; i < 9; ++i) {
    bytes += static_cast<char>(machine.memory.Peek(hw::kRomSegment, hw::kRomDate + i));
  }
  return bytes;
}

// Selects the low index and reads it, then selects low + 1 for the high byte.
uint16_t CmosWord(Machine& machine, uint8_t low) {
  machine.Out(hw::kCmosSelect, low);
  const uint8_t lo = machine.In(hw::kCmosData);
  machine.Out(hw::kCmosSelect, static_cast<uint8_t>(low + 1));
  return static_cast<uint16_t>(lo | machine.In(hw::kCmosData) << 8);
}

// Each word follows the equipment bit layout. TwoDiskettes is 0x0061: bit 0 for diskettes, 01 in
// bits 6-7 for two drives, and 0x0020 for colour. OnlyDriveB still counts as one drive. 0xC220 is
// 3 << 14 printers plus 1 << 9 serial plus colour. Twelve serial ports stop at 7, which is 0x0E00.
TEST(BootFactsTest, EquipmentWordFromTheFacts) {
  struct Case {
    const char* name;
    std::array<uint8_t, 2> diskettes;
    uint8_t parallel;
    uint8_t serial;
    bool fpu;
    uint8_t crtc;
    uint16_t word;
  } cases[] = {
      {"Bare", {0, 0}, 0, 0, false, hw::kColourCrtcLow, 0x0020},
      {"OneDiskette", {4, 0}, 0, 0, false, hw::kColourCrtcLow, 0x0021},
      {"TwoDiskettes", {4, 2}, 0, 0, false, hw::kColourCrtcLow, 0x0061},
      {"OnlyDriveB", {0, 3}, 0, 0, false, hw::kColourCrtcLow, 0x0021},
      {"ThreePrintersOneSerial", {0, 0}, 3, 1, false, hw::kColourCrtcLow, 0xC220},
      {"SerialCappedAtSeven", {0, 0}, 0, 12, false, hw::kColourCrtcLow, 0x0E20},
      {"ParallelCappedAtThree", {0, 0}, 5, 0, false, hw::kColourCrtcLow, 0xC020},
      {"Coprocessor", {0, 0}, 0, 0, true, hw::kColourCrtcLow, 0x0022},
      {"Monochrome", {0, 0}, 0, 0, false, hw::kMonoCrtcLow, 0x0030},
  };
  for (const Case& c : cases) {
    HostFacts facts;
    facts.diskette_types = c.diskettes;
    facts.parallel_ports = c.parallel;
    facts.serial_ports = c.serial;
    facts.fpu = c.fpu;
    // The CRTC port alone picks bits 4-5: the colour port gives 0x0020 and the mono port 0x0030.
    EXPECT_EQ(EquipmentWordFor(facts, c.crtc), c.word) << c.name;
  }
}

// Reboot turns boot_facts into memory: the equipment word in the data area, and 640 K of base
// memory. It also writes extended memory of 16384 - 1024 = 15360 K in CMOS, and the date with its
// model byte in the ROM.
TEST(BootFactsTest, BootWritesBiosDataAreaCmosAndRom) {
  FakeMachine fake;
  fake.boot_facts.total_memory_k = 16384;
  fake.boot_facts.bios_date = "12/31/99";
  fake.Reboot();
  EXPECT_EQ(fake.GetEquipment(), fake.memory.PeekWord(bda::kSegment, bda::kEquipment));
  EXPECT_EQ(fake.GetEquipment(), EquipmentWordFor(fake.boot_facts, hw::kColourCrtcLow));
  EXPECT_EQ(fake.GetMemorySize(), 640);
  EXPECT_EQ(fake.memory.PeekWord(bda::kSegment, bda::kMemorySize), 640);
  EXPECT_EQ(CmosWord(fake, hw::kCmosBaseLow), 640);
  EXPECT_EQ(CmosWord(fake, hw::kCmosExtendedLow), 15360);
  // Built with an explicit length, so the closing NUL is part of the expected bytes.
  EXPECT_EQ(RomBytes(fake), std::string("12/31/99\0", 9));
  EXPECT_EQ(fake.memory.Peek(hw::kRomSegment, hw::kRomModel), hw::kModelAt);
  EXPECT_EQ(fake.facts().bios_date, "12/31/99");
}

// The bound falls exactly at 66559 K, where 66559 - 1024 = 65535. One kilobyte more would need
// 65536 and stays at 65535, as does 1 TB. Totals up to 1024 K give 0.
TEST(BootFactsTest, ExtendedMemoryStopsAt65535) {
  struct Case {
    uint64_t total_k;
    uint16_t extended_k;
  } cases[] = {{0, 0},         {640, 0},       {1024, 0},      {1025, 1},
               {16384, 15360}, {66559, 65535}, {66560, 65535}, {1073741824ull, 65535}};
  for (const Case& c : cases) {
    HostFacts facts;
    facts.total_memory_k = c.total_k;
    EXPECT_EQ(ExtendedMemoryK(facts), c.extended_k) << c.total_k;
  }
}

// WriteRomDate pads a short date with blanks to eight characters before the NUL. Bytes put
// straight into memory are read back as they stand, even with no NUL in the ninth place.
TEST(BootFactsTest, RomTakesDirectBytes) {
  FakeMachine fake;
  WriteRomDate(fake.memory, " 1/2/93");  // short: filled with blanks
  EXPECT_EQ(RomBytes(fake), std::string(" 1/2/93 \0", 9));
  const char odd[] = " 01/02/93";  // a ROM that starts with a blank
  for (int i = 0; i < 9; ++i) fake.memory.Byte(Linear(hw::kRomSegment, hw::kRomDate) + i) = odd[i];
  EXPECT_EQ(RomBytes(fake), " 01/02/93");
}

// Types 4 and 1 each give their own geometry in CX and their own disk-type answer. Drive 2 and
// 0x7F answer as absent without carry. DL reports the two installed drives whatever drive is
// asked.
TEST(DiskBiosTest, DrivesFromTheFacts) {
  FakeMachine fake;
  fake.boot_facts.diskette_types = {4, 1};
  fake.Reboot();
  struct Case {
    uint8_t drive;
    bool carry;
    uint8_t type;
    uint16_t cx;
    uint8_t kind;
  } cases[] = {{0, false, 4, 0x4F12, 2},
               {1, false, 1, 0x2709, 1},
               {2, false, 0, 0, 0},
               {0x7F, false, 0, 0, 0}};
  // EachCase labels each failure with the drive number.
  for (const Case& c : EachCase(cases, [](const Case& c) { return int{c.drive}; })) {
    const DriveParamsRegs params = fake.disk.GetDriveParams(c.drive);
    EXPECT_EQ(params.carry, c.carry);
    EXPECT_EQ(params.bl_type, c.type);
    EXPECT_EQ(params.cx, c.cx);
    EXPECT_EQ(params.dl_drives, 2);
    EXPECT_EQ(fake.disk.GetDiskType(c.drive).ah_type, c.kind);
  }
}

// With no drives, every answer is zero with no carry, and the equipment word's diskette bits are
// clear.
TEST(DiskBiosTest, NoDisketteDrivesMeansCxZeroNeverAPhantomDrive) {
  FakeMachine fake;
  fake.boot_facts.diskette_types = {0, 0};
  fake.Reboot();
  for (uint8_t drive : {0, 1}) {
    const DriveParamsRegs params = fake.disk.GetDriveParams(drive);
    EXPECT_FALSE(params.carry);
    EXPECT_EQ(params.cx, 0);
    EXPECT_EQ(params.bl_type, 0);
    EXPECT_EQ(params.dl_drives, 0);
    const DiskTypeRegs kind = fake.disk.GetDiskType(drive);
    EXPECT_FALSE(kind.carry);
    EXPECT_EQ(kind.ah_type, 0);
  }
  EXPECT_EQ(fake.GetEquipment() & bda::kEquipDiskettes, 0);
}

// 0x80 is past the diskette numbers, so both calls carry with invalid function. A drive entry of
// type 0 that has a geometry still gives BL 0. With either function switched off, the call carries
// even for a real drive.
TEST(DiskBiosTest, FailureAndOddAnswers) {
  FakeMachine fake;
  // A fixed disk number is not a diskette: invalid function.
  EXPECT_TRUE(fake.disk.GetDriveParams(0x80).carry);
  EXPECT_EQ(fake.disk.GetDriveParams(0x80).ah_status, DiskBios::kInvalidFunction);
  EXPECT_TRUE(fake.disk.GetDiskType(0x80).carry);
  // A BIOS that keeps no set-up type but reports the geometry.
  fake.disk.drives[0] = {0, 0x4F12};
  EXPECT_EQ(fake.disk.GetDriveParams(0).bl_type, 0);
  // A BIOS without either function.
  fake.disk.drives[0] = DiskBios::StandardDrive(4);
  fake.disk.has_drive_params = false;
  fake.disk.has_disk_type = false;
  EXPECT_TRUE(fake.disk.GetDriveParams(0).carry);
  EXPECT_TRUE(fake.disk.GetDiskType(0).carry);
}

// Installed ports answer their boot status, and ports at or past parallel_ports time out, up to
// 0xFFFF. AL is passed back from the al field. Once read_status is set it is called on every
// GetStatus, with nothing cached: the second call gets nullopt and times out, and asked reaches 2.
TEST(PrinterBiosTest, StatusOfEachPort) {
  FakeMachine fake;
  fake.boot_facts.parallel_ports = 2;
  fake.boot_facts.printer_status = {0x90, 0xB0, 0x90};
  fake.Reboot();
  EXPECT_EQ(fake.printer.GetStatus(0).ah_status, 0x90);
  EXPECT_EQ(fake.printer.GetStatus(1).ah_status, 0xB0);
  // Ports that are not installed time out.
  EXPECT_EQ(fake.printer.GetStatus(2).ah_status, PrinterBios::kTimeOut);
  EXPECT_EQ(fake.printer.GetStatus(0xFFFF).ah_status, PrinterBios::kTimeOut);
  fake.printer.al = 0x55;
  EXPECT_EQ(fake.printer.GetStatus(0).al, 0x55);
  // A live reader is asked each time; no answer is a time-out.
  int asked = 0;
  fake.printer.read_status = [&](int) -> std::optional<uint8_t> {
    return ++asked == 1 ? std::optional<uint8_t>(0x28) : std::nullopt;
  };
  EXPECT_EQ(fake.printer.GetStatus(0).ah_status, 0x28);
  EXPECT_EQ(fake.printer.GetStatus(0).ah_status, PrinterBios::kTimeOut);
  EXPECT_EQ(asked, 2);
}

// Writing bits 12-15 clear and then set tells the generations apart. An 8086 keeps them all set
// and a 286 keeps them all clear. A 386 or 486 lets bits 12-14 be set (0x7000) but not bit 15.
// Only the 486 keeps a flipped alignment-check bit. Writing back the first extended flags must
// restore them exactly.
TEST(ProcessorTest, FlagsBehaveByGeneration) {
  struct Case {
    CpuGeneration generation;
    uint16_t after_clearing_high;  // bits 12-15 after writing them clear
    uint16_t after_setting_high;   // bits 12-15 after writing them set
    bool alignment_check_sticks;
  } cases[] = {
      {CpuGeneration::k8086, 0xF000, 0xF000, false},
      {CpuGeneration::k286, 0x0000, 0x0000, false},
      {CpuGeneration::k386, 0x0000, 0x7000, false},
      {CpuGeneration::k486, 0x0000, 0x7000, true},
  };
  for (const Case& c : EachCase(cases, &Case::generation)) {
    Processor cpu;
    cpu.generation = c.generation;
    cpu.SetFlags(0x0FFF);
    EXPECT_EQ(cpu.Flags() & 0xF000, c.after_clearing_high);
    EXPECT_EQ(cpu.Flags() & 0x0002, 0x0002);  // reserved bit 1 always reads set
    cpu.SetFlags(0xF000);
    EXPECT_EQ(cpu.Flags() & 0xF000, c.after_setting_high);
    const uint32_t before = cpu.ExtendedFlags();
    cpu.SetExtendedFlags(before ^ Processor::kAlignmentCheck);
    EXPECT_EQ((cpu.ExtendedFlags() & Processor::kAlignmentCheck) != 0, c.alignment_check_sticks);
    cpu.SetExtendedFlags(before);
    EXPECT_EQ(cpu.ExtendedFlags(), before);
  }
  // The fake machine's processor is a 486.
  EXPECT_EQ(FakeMachine().processor.generation, CpuGeneration::k486);
}

// SetFlags replaces only the low 16 bits. Alignment check survives, bit 0 clears and reserved bit
// 1 reads set, so 0x0001 in the low word becomes 0x0002.
TEST(ProcessorTest, SixteenBitWriteKeepsTheHighFlags) {
  Processor cpu;
  cpu.SetExtendedFlags(Processor::kAlignmentCheck | 0x0001);
  cpu.SetFlags(0x0000);
  EXPECT_EQ(cpu.ExtendedFlags(), Processor::kAlignmentCheck | 0x0002);
}

// Finds the manager as a program would: the eight name bytes are read at kNameOffset in the
// segment that INT 67h's vector points to.
std::string EmsName(Machine& machine) {
  const FarPtr vector = machine.GetVector(0x67);
  std::string name;
  for (uint16_t i = 0; i < 8; ++i) {
    name += static_cast<char>(machine.memory.Peek(vector.segment, ExpandedMemory::kNameOffset + i));
  }
  return name;
}

// With EMS pages of 16 K, 4096 K total gives 256 pages and 1024 K available gives 64 free.
// Function 41h gives the page frame segment and 46h the version in BCD. The unknown function 99h
// answers kInvalidFunction.
TEST(ExpandedMemoryTest, ManagerFoundThroughItsVectorAndAnswering) {
  FakeMachine fake;
  fake.boot_facts.total_memory_k = 4096;
  fake.boot_facts.available_memory_k = 1024;
  fake.Reboot();
  EXPECT_EQ(EmsName(fake), "EMMXXXX0");
  EXPECT_EQ(fake.ems.Call(0x40).ah_status, 0);
  const EmsRegs frame = fake.ems.Call(0x41);
  EXPECT_EQ(frame.ah_status, 0);
  EXPECT_EQ(frame.bx, 0xD000);
  const EmsRegs pages = fake.ems.Call(0x42);
  EXPECT_EQ(pages.ah_status, 0);
  EXPECT_EQ(pages.dx, 256);  // total
  EXPECT_EQ(pages.bx, 64);   // free
  EXPECT_EQ(fake.ems.Call(0x46).al, 0x40);
  EXPECT_EQ(fake.ems.Call(0x99).ah_status, ExpandedMemory::kInvalidFunction);
}

// Page counts stop at kMaxPages. In SetPagesFor(100, 200), 100 K makes 6 whole pages. The second
// figure, worth 12 pages, is held to that total of 6.
TEST(ExpandedMemoryTest, PagesStayWithinTheLimit) {
  ExpandedMemory ems;
  ems.SetPagesFor(1073741824ull, 1073741824ull);
  EXPECT_EQ(ems.total_pages, ExpandedMemory::kMaxPages);
  EXPECT_EQ(ems.free_pages, ExpandedMemory::kMaxPages);
  ems.SetPagesFor(100, 200);
  EXPECT_EQ(ems.total_pages, 6);
  EXPECT_EQ(ems.free_pages, 6);
}

// With the manager not installed, Reboot leaves vector 67h at the BIOS IRET, so the name is not
// found. A failing frame status is passed through in AH with BX 0, and version_bcd is passed
// through in AL.
TEST(ExpandedMemoryTest, AbsentManagerAndOddAnswers) {
  FakeMachine fake;
  fake.ems.installed = false;
  fake.Reboot();
  EXPECT_NE(EmsName(fake), "EMMXXXX0");
  EXPECT_EQ(fake.GetVector(0x67), Machine::kBiosIret);

  FakeMachine odd;
  odd.ems.frame_status = 0x80;
  odd.ems.version_bcd = 0x32;
  EXPECT_EQ(odd.ems.Call(0x41).ah_status, 0x80);
  EXPECT_EQ(odd.ems.Call(0x41).bx, 0);
  EXPECT_EQ(odd.ems.Call(0x46).al, 0x32);
}

// 4300h answers installed in AL, and 4310h gives the driver's entry in ES:BX. Another function
// leaves AL at 0. When the driver is not installed, both answers are zero.
TEST(XmsDriverTest, FoundThroughTheMultiplexInterrupt) {
  FakeMachine fake;
  EXPECT_EQ(fake.xms.Multiplex(0x4300).al, XmsDriver::kInstalled);
  EXPECT_EQ(fake.xms.Multiplex(0x4310).es_bx, XmsDriver::kEntry);
  EXPECT_EQ(fake.xms.Multiplex(0x1600).al, 0x00);  // another multiplex user: AL as it was
  fake.xms.installed = false;
  EXPECT_EQ(fake.xms.Multiplex(0x4300).al, 0x00);
  EXPECT_EQ(fake.xms.Multiplex(0x4310).es_bx, FarPtr{});
}

// Available memory sets the free pool. Taking 60 of 100 K leaves 40 as both largest block and
// total, so 41 fails with out of memory. 0Eh reports the block size in DX and the free handles in
// BL, one fewer than kHandles. Freeing returns the 60 K. Freeing the same handle again, handle 0,
// or one never given fails with invalid handle.
TEST(XmsDriverTest, BlocksAreTrackedAndFreed) {
  FakeMachine fake;
  fake.boot_facts.available_memory_k = 100;
  fake.Reboot();
  XmsDriver& xms = fake.xms;
  EXPECT_EQ(xms.Call(0x00, 0).ax, 0x0300);
  const XmsRegs block = xms.Call(0x09, 60);
  ASSERT_EQ(block.ax, 1);
  const uint16_t handle = block.dx;
  EXPECT_NE(handle, 0);
  EXPECT_EQ(xms.HandlesInUse(), 1u);
  const XmsRegs info = xms.Call(0x0E, handle);
  EXPECT_EQ(info.ax, 1);
  EXPECT_EQ(info.bx & 0xFF, XmsDriver::kHandles - 1);
  EXPECT_EQ(info.dx, 60);
  const XmsRegs free = xms.Call(0x08, 0);
  EXPECT_EQ(free.ax, 40);
  EXPECT_EQ(free.dx, 40);
  // Too large a block.
  const XmsRegs big = xms.Call(0x09, 41);
  EXPECT_EQ(big.ax, 0);
  EXPECT_EQ(big.bx & 0xFF, XmsDriver::kOutOfMemory);
  EXPECT_EQ(xms.Call(0x0A, handle).ax, 1);
  EXPECT_EQ(xms.HandlesInUse(), 0u);
  // A handle freed, or never given, is refused.
  for (uint16_t bad : {handle, uint16_t{0}, uint16_t{0x7777}}) {
    EXPECT_EQ(xms.Call(0x0A, bad).bx & 0xFF, XmsDriver::kInvalidHandle) << bad;
    EXPECT_EQ(xms.Call(0x0E, bad).ax, 0) << bad;
  }
  EXPECT_EQ(xms.Call(0x08, 0).dx, 100);
}

// handles caps the number of blocks: the third allocation fails for want of handles, not memory.
TEST(XmsDriverTest, HandlesRunOut) {
  XmsDriver xms;
  xms.free_k = 1000;
  xms.handles = 2;
  EXPECT_EQ(xms.Call(0x09, 1).ax, 1);
  EXPECT_EQ(xms.Call(0x09, 1).ax, 1);
  const XmsRegs third = xms.Call(0x09, 1);
  EXPECT_EQ(third.ax, 0);
  EXPECT_EQ(third.bx & 0xFF, XmsDriver::kOutOfHandles);
}

// Free figures are 16-bit kilobytes: 1 TB free answers 0xFFFF in both registers. Nothing free
// answers AX 0 with out of memory.
TEST(XmsDriverTest, FiguresAreUnsignedSixteenBitKilobytes) {
  XmsDriver xms;
  xms.free_k = 1073741824ull;
  const XmsRegs free = xms.Call(0x08, 0);
  EXPECT_EQ(free.ax, 0xFFFF);
  EXPECT_EQ(free.dx, 0xFFFF);
  xms.free_k = 0;
  const XmsRegs none = xms.Call(0x08, 0);
  EXPECT_EQ(none.ax, 0);
  EXPECT_EQ(none.bx & 0xFF, XmsDriver::kOutOfMemory);
}

// 01h takes the HMA once, and the second request reports kHmaInUse in BL. 02h releases it once and
// then reports kHmaNotAllocated. With hma_free false the request fails outright. 10h asks for
// upper memory in paragraphs: with none, DX is 0. With 0x0800 free, a larger request fails with DX
// giving the largest, while 0x0400 fits. 77h is not implemented.
TEST(XmsDriverTest, HighMemoryAreaAndUpperMemory) {
  XmsDriver xms;
  EXPECT_EQ(xms.Call(0x01, 0xFFFF).ax, 1);
  EXPECT_EQ(xms.Call(0x01, 0xFFFF).bx & 0xFF, XmsDriver::kHmaInUse);
  EXPECT_EQ(xms.Call(0x02, 0).ax, 1);
  EXPECT_EQ(xms.Call(0x02, 0).bx & 0xFF, XmsDriver::kHmaNotAllocated);
  xms.hma_free = false;  // DOS holds it
  EXPECT_EQ(xms.Call(0x01, 0xFFFF).ax, 0);

  const XmsRegs no_umb = xms.Call(0x10, 0xFFFF);
  EXPECT_EQ(no_umb.ax, 0);
  EXPECT_EQ(no_umb.bx & 0xFF, XmsDriver::kNoUmb);
  EXPECT_EQ(no_umb.dx, 0);
  xms.umb_paragraphs = 0x0800;
  const XmsRegs smaller = xms.Call(0x10, 0xFFFF);
  EXPECT_EQ(smaller.bx & 0xFF, XmsDriver::kSmallerUmb);
  EXPECT_EQ(smaller.dx, 0x0800);
  EXPECT_EQ(xms.Call(0x10, 0x0400).ax, 1);
  EXPECT_EQ(xms.Call(0x77, 0).bx & 0xFF, XmsDriver::kNotImplemented);
}

}  // namespace
}  // namespace okapi::platform
