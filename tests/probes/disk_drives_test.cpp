/*
 * Tests the drive probes against a FakeMachine: drive letters, the floppy type from the disk BIOS,
 * free space, the current drive and directory, and the network and removable checks, plus the pure
 * decision helpers behind them. The probes that can raise a DOS critical error (DiskFree,
 * CurrentDirectory) take the fixture's DosGuard, built on the same fake, and the tests check that
 * a failing drive leaves no prompt and leaves the critical-error vector as it found it. The table
 * tests run through EachCase, which labels each failure with the case's key fields.
 */
#include "probes/disk_drives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <tuple>

#include "platform/dos.h"
#include "platform/fake/fake_machine.h"
#include "probes/dos_guard.h"
#include "tests/support/case_table.h"

namespace okapi::probes {
namespace {

using platform::DiskSpace;
using platform::FakeMachine;
using test_support::EachCase;

// DOS drive numbering, where 1 is A, so 3 is C; DriveNumber("c") gives the same number.
constexpr uint8_t kDriveC = 3;

// Empty means the current drive (0). Letters fold to one case, only the first character counts
// ("C:\\" is 3), and anything that is not a letter, including a byte above ASCII, gives 0xFF.
TEST(DriveNumberTest, LetterFoldedEmptyForCurrent) {
  EXPECT_EQ(DriveNumber(""), 0);
  EXPECT_EQ(DriveNumber("A"), 1);
  EXPECT_EQ(DriveNumber("c"), 3);
  EXPECT_EQ(DriveNumber("C:\\"), 3);
  EXPECT_EQ(DriveNumber("z"), 26);
  EXPECT_EQ(DriveNumber("1"), 0xFF);
  EXPECT_EQ(DriveNumber("\xE4"), 0xFF);
}

TEST(FloppyTypeTest, FromTheDiskBios) {
  struct Case {
    const char* name;
    platform::DiskBios::Drive drive;
    bool has_drive_params;
    bool has_disk_type;
    int16_t type;
  };
  // With function 08h the type comes from the drive itself. Without it, the change line tells a
  // 1.44 MB drive (2) from a 360 KB one (1). When neither function answers, the result is 1 even
  // for a 1.44 MB drive.
  const Case cases[] = {
      {"1.44 MB", platform::DiskBios::StandardDrive(4), true, true, 4},
      {"360 KB", platform::DiskBios::StandardDrive(1), true, true, 1},
      {"2.88 MB", platform::DiskBios::StandardDrive(5), true, true, 5},
      {"no drive: CX = 0", {}, true, true, 0},
      {"no function 08h, no change line", platform::DiskBios::StandardDrive(1), false, true, 1},
      {"no function 08h, change line", platform::DiskBios::StandardDrive(4), false, true, 2},
      {"no function 08h, no drive", {}, false, true, 0},
      {"neither function", platform::DiskBios::StandardDrive(4), false, false, 1},
  };
  for (const Case& c : cases) {
    FakeMachine fake;
    fake.disk.drives[1] = c.drive;
    fake.disk.has_drive_params = c.has_drive_params;
    fake.disk.has_disk_type = c.has_disk_type;
    EXPECT_EQ(FloppyType(fake, 1), c.type) << c.name;
  }
}

class DriveProbeTest : public testing::Test {
 protected:
  platform::FakeDrive& DriveC() { return fake.dos().drives[kDriveC]; }

  FakeMachine fake;
  DosGuard guard{fake};
};

// The products must not wrap in 32 bits: 2048 × 20480 = 41,943,040; 65536 × 65535 = 4,294,901,760,
// just under 2^32; 4096 × 2^31 = 2^43 = 8,796,093,022,208.
TEST_F(DriveProbeTest, DiskFreeTakesTheExtendedCallsCountsIn64Bits) {
  struct Case {
    DiskSpace space;
    uint64_t total_bytes;
    uint64_t free_bytes;
  };
  const Case cases[] = {
      {{.cluster_bytes = 2048, .free_clusters = 100, .total_clusters = 20480}, 41943040, 204800},
      {{.cluster_bytes = 65536, .free_clusters = 1, .total_clusters = 65535}, 4294901760, 65536},
      // 8 TB of 4 KB clusters: past every 32-bit product.
      {{.cluster_bytes = 4096, .free_clusters = 1u << 30, .total_clusters = 1u << 31},
       8796093022208,
       4398046511104},
  };
  const auto space = [](const Case& c) {
    return std::tuple(c.space.cluster_bytes, c.space.free_clusters, c.space.total_clusters);
  };
  for (const Case& c : EachCase(cases, space)) {
    DriveC().space = c.space;
    const DiskFigures figures = DiskFree(fake, guard, "C");
    EXPECT_EQ(TotalBytes(figures), c.total_bytes);
    EXPECT_EQ(FreeBytes(figures), c.free_bytes);
    // An empty drive string means the current drive, which is C on the fake machine, so the
    // cluster count must match.
    EXPECT_EQ(DiskFree(fake, guard, "").total_clusters, figures.total_clusters);
  }
}

// A drive that is not ready must read as zeros and an empty directory. No critical-error prompt
// may appear, and the guard must put back the vector it took over.
TEST_F(DriveProbeTest, DriveThatCannotAnswerGivesZerosWithoutAPrompt) {
  const platform::FarPtr before = fake.GetVector(DosGuard::kCriticalErrorVector);
  DriveC().not_ready = true;
  EXPECT_EQ(TotalBytes(DiskFree(fake, guard, "C")), 0u);
  EXPECT_EQ(CurrentDirectory(fake, guard, "C"), "");
  EXPECT_EQ(fake.critical_prompts, 0);
  EXPECT_EQ(fake.GetVector(DosGuard::kCriticalErrorVector), before);
  // A drive that does not exist.
  const DiskFigures invalid = DiskFree(fake, guard, "Q");
  EXPECT_EQ(invalid.bytes_per_sector, 0u);
  EXPECT_EQ(invalid.total_clusters, 0u);
  EXPECT_EQ(DiskFree(fake, guard, "?").sectors_per_cluster, 0u);
}

// The elapsed-time bound checks that the probe gives up instead of waiting for the late answer.
TEST_F(DriveProbeTest, FreeSpaceThatComesTooLateGivesZerosAtOnce) {
  DriveC().space_too_late = true;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(TotalBytes(DiskFree(fake, guard, "C")), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(350));
}

TEST_F(DriveProbeTest, CurrentDriveAndDirectory) {
  EXPECT_EQ(CurrentDrive(fake), 'C');
  EXPECT_EQ(CurrentDirectory(fake, guard, "C"), "\\");
  fake.dos().current_directory = "OKAPI\\REPORTS";
  EXPECT_EQ(CurrentDirectory(fake, guard, ""), "\\OKAPI\\REPORTS");
  EXPECT_EQ(CurrentDirectory(fake, guard, "Q"), "");
  fake.dos().drives[1] = {};
  fake.dos().current_drive = 0;
  EXPECT_EQ(CurrentDrive(fake), 'A');
}

// Only versions above 3.10 report a remote drive as -1. Versions 3.10 and 3.00 give 0 even for a
// remote drive, as do a local drive and a drive that does not exist.
TEST_F(DriveProbeTest, NetworkAskedOnlyAfterDos310) {
  struct Case {
    uint8_t major;
    uint8_t minor;
    bool remote;
    int16_t network;
  };
  const Case cases[] = {
      {5, 0, true, -1}, {3, 30, true, -1}, {3, 10, true, 0}, {3, 0, true, 0}, {5, 0, false, 0},
  };
  for (const Case& c : cases) {
    fake.version = {c.major, c.minor};
    DriveC().kind.remote = c.remote;
    EXPECT_EQ(IsNetworkDrive(fake, "C"), c.network) << int(c.major) << "." << int(c.minor);
  }
  fake.version = {5, 0};
  EXPECT_EQ(IsNetworkDrive(fake, "Q"), 0);
}

// The result is AX minus one: removable (0) gives -1, fixed (1) gives 0, and an invalid drive
// gives the error code minus one.
TEST_F(DriveProbeTest, RemovableIsAxMinusOne) {
  DriveC().kind.removable = true;
  EXPECT_EQ(IsRemovableDrive(fake, "C"), -1);
  DriveC().kind.removable = false;
  EXPECT_EQ(IsRemovableDrive(fake, "c"), 0);
  EXPECT_EQ(IsRemovableDrive(fake, "Q"), platform::dos::kInvalidDrive - 1);
}

TEST(FloppyTypeDecisionTest, SetUpTypeThenGeometryThenDiskType) {
  struct Case {
    uint8_t al;
    uint8_t bl;
    uint16_t cx;
    int16_t type;
  };
  // Order of decision: a nonzero set-up type (AL + BL in 8 bits) wins. Otherwise the geometry in
  // CX decides, with CH the last track and CL the sectors per track. For example, 0x4F12 is 80
  // tracks of 18 sectors, giving 4. CX = 0 always gives 0.
  const Case cases[] = {
      {0, 4, 0x4F12, 4},  // set-up type 4
      {0, 0, 0x4F12, 4},  // no set-up type, 1.44 MB geometry
      {0, 0, 0x4F09, 3},       {0, 0, 0x4F0F, 2},
      {0, 0, 0x2709, 1},       {0, 0, 0x5012, 0},  // unknown geometry
      {0, 4, 0x0000, 0},        // CX = 0: the drive does not exist, whatever BL says
      {0, 5, 0x4F24, 5},        // 2.88 MB on a newer BIOS
      {1, 2, 0x4F0F, 3},        // AL + BL as returned
      {0x80, 0x80, 0x4F12, 4},  // AL + BL wrap to 0 in 8 bits: geometry decides
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloppyTypeFromParameters(c.al, c.bl, c.cx), c.type)
        << int(c.al) << " " << int(c.bl) << " " << std::hex << c.cx;
  }
  // The first argument says neither call answered, which gives 1. Otherwise the disk type is
  // returned as given.
  EXPECT_EQ(FloppyTypeFromDiskType(false, 0), 0);
  EXPECT_EQ(FloppyTypeFromDiskType(false, 2), 2);
  EXPECT_EQ(FloppyTypeFromDiskType(false, 3), 3);
  EXPECT_EQ(FloppyTypeFromDiskType(true, 0), 1);  // neither call answered
}

// Arguments are sectors per cluster, free clusters, bytes per sector and total clusters. A value
// of 0xFFFF in sectors per cluster marks an invalid drive and zeroes every figure.
TEST(FreeSpaceFiguresTest, InvalidDriveGivesZeros) {
  const DiskFigures figures = FiguresFromFreeSpace(8, 1000, 512, 20000);
  EXPECT_EQ(figures.bytes_per_sector, 512u);
  EXPECT_EQ(figures.sectors_per_cluster, 8u);
  EXPECT_EQ(figures.free_clusters, 1000u);
  EXPECT_EQ(figures.total_clusters, 20000u);
  const DiskFigures invalid = FiguresFromFreeSpace(0xFFFF, 1000, 512, 20000);
  EXPECT_EQ(TotalBytes(invalid), 0u);
  EXPECT_EQ(invalid.bytes_per_sector, 0u);
  EXPECT_EQ(invalid.free_clusters, 0u);
}

// Only an untouched AX or "invalid function" sends the probe to the older call. A real failure of
// the extended call (invalid drive, critical error) is final.
TEST(ExtendedFreeSpaceTest, OlderCallOnlyWhereDosLacksTheExtendedOne) {
  EXPECT_TRUE(ExtendedFreeSpaceMissing(0x7300));   // AL left as it was
  EXPECT_TRUE(ExtendedFreeSpaceMissing(0x0001));   // invalid function
  EXPECT_FALSE(ExtendedFreeSpaceMissing(0x000F));  // invalid drive: no second question
  EXPECT_FALSE(ExtendedFreeSpaceMissing(0x0053));  // failed on a critical error
}

// Same AX-minus-one rule as IsRemovableDrive, so error 15 comes back as 14.
TEST(RemovableAnswerTest, AxMinusOne) {
  EXPECT_EQ(RemovableAnswer(0), -1);   // removable
  EXPECT_EQ(RemovableAnswer(1), 0);    // fixed, or "function not supported"
  EXPECT_EQ(RemovableAnswer(15), 14);  // invalid drive: counts as removable
}

}  // namespace
}  // namespace okapi::probes
