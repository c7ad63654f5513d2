/*
 * Checks the pure parsers that turn host text into facts: kilobyte values from a meminfo table,
 * whether the cpuinfo flags or Features name a floating-point unit, a firmware date reshaped to
 * MM/DD/YY, serial port counts, a printer status byte made from a parallel register, diskette
 * types, mounts and the mount that holds a path. Input that doesn't match gives std::nullopt,
 * false or 0, and the tables pair accepted inputs with rejected ones.
 */
#include "platform/host/host_fact_parsers.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "tests/support/case_table.h"

namespace okapi::platform::host {
namespace {

using test_support::EachCase;

constexpr char kMeminfo[] =
    "MemTotal:       16314468 kB\n"
    "MemFree:          912344 kB\n"
    "MemAvailable:    9876543 kB\n"
    "HugePages_Total:       0\n";

TEST(HostFactParsersTest, MeminfoFields) {
  struct Case {
    const char* text;
    const char* key;
    std::optional<uint64_t> kilobytes;
  } cases[] = {
      {kMeminfo, "MemTotal", 16314468},
      {kMeminfo, "MemAvailable", 9876543},
      {kMeminfo, "HugePages_Total", 0},
      {kMeminfo, "Mem", std::nullopt},  // a prefix of a key is not the key
      {"MemTotal:    1073741824 kB\n", "MemTotal", 1073741824ull},            // a terabyte
      {"MemTotal:    2251799813685248 kB", "MemTotal", 2251799813685248ull},  // no newline
      {"MemTotal: lots kB\n", "MemTotal", std::nullopt},
      {"MemTotal: 12 MB\n", "MemTotal", std::nullopt},
      {"", "MemTotal", std::nullopt},
  };
  const auto text_and_key = [](const Case& c) {
    return std::pair(std::string_view(c.text), std::string_view(c.key));
  };
  for (const Case& c : EachCase(cases, text_and_key)) {
    EXPECT_EQ(MeminfoKilobytes(c.text, c.key), c.kilobytes);
  }
}

// Only the flags or Features line is searched, for a whole word: fpu, fp or vfp count,
// fpu_exception and a separate "fpu: yes" line don't, and with neither line the answer is nullopt.
TEST(HostFactParsersTest, FpuFromCpuinfo) {
  struct Case {
    const char* text;
    std::optional<bool> fpu;
  } cases[] = {
      {"processor\t: 0\nflags\t\t: fpu vme de pse tsc\n", true},
      {"processor\t: 0\nflags\t\t: vme de pse tsc fpu_exception\n", false},
      {"processor\t: 0\nfpu\t\t: yes\nflags\t\t: vme de\n", false},  // only the flags count
      {"processor\t: 0\nFeatures\t: fp asimd evtstrm aes\n", true},  // 64-bit ARM
      {"processor\t: 0\nFeatures\t: half thumb vfp edsp\n", true},   // 32-bit ARM
      {"processor\t: 0\nFeatures\t: swp half thumb\n", false},
      {"processor\t: 0\nmodel name\t: some machine\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : EachCase(cases, &Case::text)) EXPECT_EQ(CpuinfoHasFpu(c.text), c.fpu);
}

// Takes only two-digit month 01-12 and day 01-31 with a four-digit year, trims surrounding spaces
// and keeps the year's last two digits, so "04/01/2014" becomes "04/01/14"; one-digit fields,
// signs, ISO order and text give nullopt.
TEST(HostFactParsersTest, RomDateFromFirmwareDate) {
  struct Case {
    const char* text;
    std::optional<std::string> date;
  } cases[] = {
      {"04/01/2014\n", "04/01/14"},      {"12/31/1999", "12/31/99"},
      {"  06/10/1992 \n", "06/10/92"},   {"13/01/2014\n", std::nullopt},
      {"00/10/2014\n", std::nullopt},    {"04/32/2014\n", std::nullopt},
      {"2014-04-01\n", std::nullopt},    {"4/1/2014\n", std::nullopt},
      {"01/05/-201\n", std::nullopt},    {"+1/05/2014\n", std::nullopt},
      {"Not Specified\n", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : EachCase(cases, &Case::text)) EXPECT_EQ(RomDateFromDmi(c.text), c.date);
}

TEST(HostFactParsersTest, SerialPorts) {
  // Lines with uart:unknown are not counted, so 2 of the 4 ports count; a header alone gives 0,
  // and empty text gives nullopt.
  EXPECT_EQ(SerialPortsFromProcSerial("serinfo:1.0 driver revision:\n"
                                      "0: uart:16550A port:000003F8 irq:4 tx:0 rx:0\n"
                                      "1: uart:unknown port:000002F8 irq:3\n"
                                      "2: uart:16550A port:000003E8 irq:4 tx:0 rx:0\n"
                                      "3: uart:unknown port:000002E8 irq:3\n"),
            2);
  EXPECT_EQ(SerialPortsFromProcSerial("serinfo:1.0 driver revision:\n"), 0);
  EXPECT_EQ(SerialPortsFromProcSerial(""), std::nullopt);
  EXPECT_TRUE(SerialTypeIsPort("4\n"));
  EXPECT_FALSE(SerialTypeIsPort("0\n"));
  EXPECT_FALSE(SerialTypeIsPort(""));
}

TEST(HostFactParsersTest, PrinterStatusFromRegister) {
  struct Case {
    uint8_t register_value;
    uint8_t status;
  } cases[] = {
      {0xDF, 0x90},  // not busy, acknowledge high, selected, no error: ready
      {0xFF, 0xB0},  // the same with paper out
      {0x57, 0x18},  // busy, selected, error line low
      {0x07, 0x48},  // nothing attached: every line low
      {0x87, 0xC8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BiosPrinterStatus(c.register_value), c.status) << int{c.register_value};
  }
}

TEST(HostFactParsersTest, DisketteTypeFromCmosType) {
  // Types 1, 4 and 6 are kept, while 0, 7, -1 and no answer all give 0; RemovableFlag is true for
  // "1" only.
  EXPECT_EQ(DisketteType(4), 4);
  EXPECT_EQ(DisketteType(1), 1);
  EXPECT_EQ(DisketteType(6), 6);
  EXPECT_EQ(DisketteType(0), 0);
  EXPECT_EQ(DisketteType(7), 0);
  EXPECT_EQ(DisketteType(-1), 0);
  EXPECT_EQ(DisketteType(std::nullopt), 0);
  EXPECT_TRUE(RemovableFlag("1\n"));
  EXPECT_FALSE(RemovableFlag("0\n"));
  EXPECT_FALSE(RemovableFlag(""));
}

constexpr char kMountinfo[] =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "40 22 0:45 / /home/ann/share rw - nfs4 server:/export rw,vers=4.2\n"
    "41 22 8:17 / /media/usb\\040stick rw - vfat /dev/sdb1 rw\n"
    "42 22 0:50 / /home/ann/remote rw - fuse.sshfs ann@host: rw\n"
    "43 22 0:51 / /home/ann/local-fuse rw - fuse.bindfs /src rw\n"
    "44 22 0:52 / /srv/smb rw - cifs //nas/share rw\n"
    "garbage line\n"
    "45 22 0:53 / /home/ann/share rw - tmpfs tmpfs rw\n";  // mounted over the NFS share

TEST(HostFactParsersTest, MountOfTheWorkingFolder) {
  const auto mounts = ParseMountinfo(kMountinfo);
  // The garbage line is skipped, leaving 8 mounts of the 9 lines, and \040 in a mount point
  // becomes a space.
  ASSERT_EQ(mounts.size(), 8u);
  EXPECT_EQ(mounts[3].mount_point, "/media/usb stick");
  struct Case {
    const char* path;
    const char* mount_point;
    const char* fs_type;
    const char* major_minor;
  } cases[] = {
      {"/home/ann/work", "/", "ext4", "8:2"},
      {"/", "/", "ext4", "8:2"},
      {"/proc/self", "/proc", "proc", "0:21"},
      {"/media/usb stick/dos", "/media/usb stick", "vfat", "8:17"},
      {"/media/usb", "/", "ext4", "8:2"},
      {"/home/ann/remote/x", "/home/ann/remote", "fuse.sshfs", "0:50"},
      {"/home/ann/remotely", "/", "ext4", "8:2"},  // a longer name is not inside the mount
      {"/home/ann/share/a", "/home/ann/share", "tmpfs", "0:53"},  // the last mount there wins
      {"/srv/smb", "/srv/smb", "cifs", "0:52"},
  };
  for (const Case& c : EachCase(cases, &Case::path)) {
    // Picks the mount whose point is the path or one of its parents at a '/' boundary, the longest
    // first, and of equal points the one listed last; a relative path or an empty list gives none.
    const auto mount = MountOf(mounts, c.path);
    ASSERT_TRUE(mount);
    EXPECT_EQ(mount->mount_point, c.mount_point);
    EXPECT_EQ(mount->fs_type, c.fs_type);
    EXPECT_EQ(mount->major_minor, c.major_minor);
  }
  EXPECT_FALSE(MountOf(mounts, "relative/path"));
  EXPECT_FALSE(MountOf({}, "/home"));
}

// Fuse types count as network only for remote protocols such as sshfs, rclone and s3fs; plain
// fuse, fuseblk and fuse.bindfs don't, and "nfsd" is not "nfs".
TEST(HostFactParsersTest, NetworkFileSystems) {
  for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "ceph", "fuse.sshfs",
                           "fuse.rclone", "fuse.s3fs"}) {
    EXPECT_TRUE(IsNetworkFileSystem(type)) << type;
  }
  for (const char* type : {"ext4", "xfs", "btrfs", "vfat", "tmpfs", "overlay", "fuse.bindfs",
                           "fuseblk", "fuse", "nfsd", ""}) {
    EXPECT_FALSE(IsNetworkFileSystem(type)) << type;
  }
}

}  // namespace
}  // namespace okapi::platform::host
