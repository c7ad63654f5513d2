/*
 * Tests GatherHostFacts and ReadPrinterStatus against FixtureSource hosts built from fixture
 * files, folders and device answers: a bare container, a virtual machine with firmware date,
 * diskette, printer and serial ports, and variants of these. A fact whose text is missing or
 * unreadable takes its fallback:: constant. Device reads are bounded by a time limit, so a device
 * that never answers yields its fallback and gathering still ends in time. The last test runs on
 * the real Linux host with the working directory as drive C.
 */
#include "platform/host/host_facts_reader.h"

#include <gtest/gtest.h>

#include <string_view>

#include "fixture_fact_source.h"
#include "platform/host/drive_folder.h"
#include "tests/support/case_table.h"

namespace okapi::platform::host {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using test_support::EachCase;
using testing::FixtureSource;

// The folder that drive C: stands for in the fixture hosts.
constexpr const char* kHome = "/home/ann";

// A container: memory and processor only, no firmware tables, devices or block devices.
std::shared_ptr<FixtureSource> Container() {
  // Only meminfo, cpuinfo and an overlay root mount exist, so every other fact takes its fallback.
  auto source = std::make_shared<FixtureSource>();
  source->files["/proc/meminfo"] = "MemTotal: 2048000 kB\nMemFree: 100000 kB\n";
  source->files["/proc/cpuinfo"] = "processor\t: 0\nflags\t\t: fpu vme\n";
  source->files["/proc/self/mountinfo"] = "600 500 0:120 / / rw - overlay overlay rw\n";
  return source;
}

// A desktop machine under a hypervisor: DMI, a diskette drive, a printer, serial ports.
std::shared_ptr<FixtureSource> VirtualMachine() {
  // Builds on Container and replaces its meminfo and mountinfo.
  auto source = Container();
  source->files["/proc/meminfo"] =
      "MemTotal: 8000000 kB\nMemFree: 1000 kB\nMemAvailable: 6000000 kB\n";
  source->files["/sys/class/dmi/id/bios_date"] = "04/01/2014\n";
  source->folders["/sys/block"] = {"fd0", "sda", "sr0"};
  source->diskette_cmos_types[0] = 4;
  source->folders["/sys/class/printer"] = {"lp0"};
  source->printer_registers[0] = 0xDF;
  // Of ttyS0..ttyS3, ttyS1 has type 0 and ttyS3 no type file, so 2 serial ports count.
  source->folders["/sys/class/tty"] = {"tty0", "ttyS0", "ttyS1", "ttyS2", "ttyS3"};
  source->files["/sys/class/tty/ttyS0/type"] = "4\n";
  source->files["/sys/class/tty/ttyS1/type"] = "0\n";
  source->files["/sys/class/tty/ttyS2/type"] = "4\n";
  source->files["/proc/self/mountinfo"] = "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
  // For partition 8:2 the removable flag is read through its parent device.
  source->files["/sys/dev/block/8:2/../removable"] = "0\n";
  return source;
}

TEST(HostFactsReaderTest, ContainerWithoutDmiOrDevices) {
  const HostFacts facts = GatherHostFacts(Container(), kHome);
  EXPECT_EQ(facts.total_memory_k, 2048000u);
  EXPECT_EQ(facts.available_memory_k, 100000u);  // MemFree where MemAvailable is missing
  EXPECT_EQ(facts.bios_date, fallback::kBiosDate);
  EXPECT_EQ(facts.diskette_types, (std::array<uint8_t, 2>{0, 0}));
  EXPECT_EQ(facts.parallel_ports, 0);
  EXPECT_EQ(facts.serial_ports, 0);
  EXPECT_TRUE(facts.fpu);
  EXPECT_FALSE(facts.drive_c_remote);
  EXPECT_FALSE(facts.drive_c_removable);
}

TEST(HostFactsReaderTest, NothingReadableGivesTheFallbacks) {
  auto source = std::make_shared<FixtureSource>();
  const HostFacts facts = GatherHostFacts(source, kHome);
  // With an empty source every fact equals its fallback.
  EXPECT_EQ(facts.total_memory_k, fallback::kTotalMemoryK);
  EXPECT_EQ(facts.available_memory_k, fallback::kAvailableMemoryK);
  EXPECT_EQ(facts.fpu, fallback::kFpu);
  EXPECT_EQ(facts.bios_date, fallback::kBiosDate);
  EXPECT_EQ(facts.drive_c_remote, fallback::kDriveCRemote);
  EXPECT_EQ(facts.drive_c_removable, fallback::kDriveCRemovable);
}

TEST(HostFactsReaderTest, VirtualMachine) {
  const HostFacts facts = GatherHostFacts(VirtualMachine(), kHome);
  EXPECT_EQ(facts.total_memory_k, 8000000u);
  EXPECT_EQ(facts.available_memory_k, 6000000u);
  EXPECT_EQ(facts.bios_date, "04/01/14");
  // Only fd0 is listed, and its CMOS type 4 is kept while the second drive stays 0; lp0's register
  // 0xDF becomes status 0x90.
  EXPECT_EQ(facts.diskette_types, (std::array<uint8_t, 2>{4, 0}));
  EXPECT_EQ(facts.parallel_ports, 1);
  EXPECT_EQ(facts.printer_status[0], 0x90);
  EXPECT_EQ(facts.serial_ports, 2);
  EXPECT_FALSE(facts.drive_c_removable);
}

TEST(HostFactsReaderTest, DevicesThatDoNotTellTheirKind) {
  auto source = VirtualMachine();
  source->folders["/sys/block"] = {"fd0", "fd1"};
  source->diskette_cmos_types = {{0, 0}};  // fd0 knows no type, fd1 does not answer
  source->folders["/sys/class/printer"] = {"lp0", "lp1", "lp3"};  // LPT3 is not lp2
  source->printer_registers.clear();                              // no status anywhere
  // Both diskette types fall back, the three printer folders give 2 parallel ports, and with no
  // register anywhere each status falls back.
  const HostFacts facts = GatherHostFacts(source, kHome);
  EXPECT_EQ(facts.diskette_types,
            (std::array<uint8_t, 2>{fallback::kDisketteType, fallback::kDisketteType}));
  EXPECT_EQ(facts.parallel_ports, 2);
  EXPECT_EQ(facts.printer_status[0], fallback::kPrinterStatus);
  EXPECT_EQ(facts.printer_status[1], fallback::kPrinterStatus);
}

TEST(HostFactsReaderTest, SerialPortsFromTheDriverTableFirst) {
  auto source = VirtualMachine();
  // When the driver table exists its count is used, 1 here, and not the 2 from the tty type files.
  source->files["/proc/tty/driver/serial"] =
      "serinfo:1.0 driver revision:\n0: uart:16550A port:000003F8 irq:4\n";
  EXPECT_EQ(GatherHostFacts(source, kHome).serial_ports, 1);
}

TEST(HostFactsReaderTest, TerabyteHost) {
  auto source = Container();
  // MemAvailable is larger than MemTotal here, so the available figure is capped at the total.
  source->files["/proc/meminfo"] = "MemTotal: 1073741824 kB\nMemAvailable: 2147483648 kB\n";
  const HostFacts facts = GatherHostFacts(source, kHome);
  EXPECT_EQ(facts.total_memory_k, 1073741824u);
  EXPECT_EQ(facts.available_memory_k, 1073741824u);  // never more than there is
}

TEST(HostFactsReaderTest, DriveCKinds) {
  struct Case {
    const char* name;
    const char* mountinfo;
    std::map<std::string, std::string> sys;
    bool remote;
    bool removable;
  } cases[] = {
      {"NfsShare", "40 1 0:45 / /home rw - nfs4 server:/home rw\n", {}, true, false},
      {"SshfsOnFuse", "40 1 0:46 / /home/ann rw - fuse.sshfs ann@h: rw\n", {}, true, false},
      {"UsbStickPartition",
       "40 1 8:17 / /home rw - vfat /dev/sdb1 rw\n",
       {{"/sys/dev/block/8:17/../removable", "1\n"}},
       false,
       true},
      {"WholeRemovableDisk",
       "40 1 8:16 / /home rw - vfat /dev/sdb rw\n",
       {{"/sys/dev/block/8:16/removable", "1\n"}},
       false,
       true},
      {"FixedDisk",
       "40 1 8:2 / / rw - ext4 /dev/sda2 rw\n",
       {{"/sys/dev/block/8:2/../removable", "0\n"}},
       false,
       false},
      {"FixedDiskWithoutSys", "40 1 8:2 / / rw - ext4 /dev/sda2 rw\n", {}, false, false},
  };
  // The drive's kind comes from the mount holding kHome: nfs4 or fuse.sshfs make it remote, and a
  // partition's removable flag is read through "8:17/../removable" while a whole disk's is at
  // "8:16/removable"; with neither file the drive counts as fixed.
  for (const Case& c : EachCase(cases, &Case::name)) {
    auto source = Container();
    source->files["/proc/self/mountinfo"] = c.mountinfo;
    for (const auto& [path, text] : c.sys) source->files[path] = text;
    const HostFacts facts = GatherHostFacts(source, kHome);
    EXPECT_EQ(facts.drive_c_remote, c.remote);
    EXPECT_EQ(facts.drive_c_removable, c.removable);
  }
}

TEST(HostFactsReaderTest, DriveCKindIsThatOfTheFileSystemHoldingTheChosenFolder) {
  auto source = Container();
  source->files["/proc/self/mountinfo"] =
      "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "40 22 0:45 / /srv/dos rw - nfs4 server:/dos rw\n"
      "41 22 8:17 / /media/stick rw - vfat /dev/sdb1 rw\n";
  source->files["/sys/dev/block/8:17/../removable"] = "1\n";
  // "/srv/dosbox" shares the letters of /srv/dos but is not inside it, so it falls to the fixed
  // root.
  const struct {
    const char* folder;
    bool remote;
    bool removable;
  } cases[] = {{kHome, false, false},
               {"/srv/dos", true, false},
               {"/srv/dos/games", true, false},
               {"/srv/dosbox", false, false},
               {"/media/stick/c", false, true}};
  for (const auto& c : EachCase(cases, [](const auto& c) { return std::string_view(c.folder); })) {
    const HostFacts facts = GatherHostFacts(source, c.folder);
    EXPECT_EQ(facts.drive_c_remote, c.remote);
    EXPECT_EQ(facts.drive_c_removable, c.removable);
  }
}

// A device that answers only long after any test has ended: returning at all shows the time limit
// at work, and the bound is far beyond what a loaded machine needs.
constexpr milliseconds kSilent(60000);

TEST(HostFactsReaderTest, SilentPrinterTimesOutWithinTheLimit) {
  auto source = VirtualMachine();
  source->device_delay = kSilent;
  const auto start = Clock::now();
  // A 30 ms limit against a 60 s device: the fallback comes back, and finishing in under 30 s
  // shows the device read was given up on.
  EXPECT_EQ(ReadPrinterStatus(source, 0, milliseconds(30)), fallback::kPrinterStatus);
  EXPECT_LT(Clock::now() - start, kSilent / 2);
}

TEST(HostFactsReaderTest, PrinterIsAskedAfreshEachTime) {
  auto source = VirtualMachine();
  const milliseconds patient(5000);  // answered at once; the limit only guards a silent device
  // Each call reads the register again, so changing it between calls changes the status from 0x90
  // to 0xB0; port 1 has no register and falls back.
  EXPECT_EQ(ReadPrinterStatus(source, 0, patient), 0x90);
  source->printer_registers[0] = 0xFF;  // out of paper now
  EXPECT_EQ(ReadPrinterStatus(source, 0, patient), 0xB0);
  EXPECT_EQ(ReadPrinterStatus(source, 1, patient), fallback::kPrinterStatus);  // no such port
}

TEST(HostFactsReaderTest, GatheringWithSilentDevicesEndsInTime) {
  auto source = VirtualMachine();
  source->device_delay = kSilent;
  const auto start = Clock::now();
  // The third argument limits the device reads, so the diskette and printer facts fall back while
  // the rest is gathered.
  const HostFacts facts = GatherHostFacts(source, kHome, milliseconds(30));
  EXPECT_LT(Clock::now() - start, kSilent / 2);
  EXPECT_EQ(facts.diskette_types[0], fallback::kDisketteType);
  EXPECT_EQ(facts.printer_status[0], fallback::kPrinterStatus);
}

TEST(HostFactsReaderTest, ThisHostGivesAWholeRecord) {
  // On the real host only shapes that hold on any machine are checked: more than 1024 k of memory,
  // available no more than total, an 8-character MM/DD/YY date, and at most 3 parallel ports.
  const HostFacts facts = GatherHostFacts(MakeLinuxFactSource(), WorkingDirectory());
  EXPECT_GT(facts.total_memory_k, 1024u);
  EXPECT_LE(facts.available_memory_k, facts.total_memory_k);
  ASSERT_EQ(facts.bios_date.size(), 8u);
  EXPECT_EQ(facts.bios_date[2], '/');
  EXPECT_EQ(facts.bios_date[5], '/');
  EXPECT_LE(facts.parallel_ports, 3);
}

}  // namespace
}  // namespace okapi::platform::host
