// The three Equipment reports of the real program, checked against facts this test reads from
// the host itself: the file system of the working directory (drive C:), /proc/meminfo through
// the 16-bit limits of the PC's memory figures, the processor's floating-point unit, the
// firmware date, the serial and parallel ports.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/e2e/host_facts.h"
#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {
namespace {

namespace fs = std::filesystem;

// The file system type of the mount the working directory lies on.
std::string WorkingDirectoryFsType() {
  const std::string cwd = fs::current_path();
  std::istringstream lines(ReadFile("/proc/self/mountinfo").value_or(""));
  std::string line;
  std::string best_mount;
  std::string best_type;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mount, field;
    fields >> id >> parent >> device >> root >> mount;
    while (fields >> field && field != "-") {
    }
    std::string type;
    fields >> type;
    const bool inside =
        cwd == mount || mount == "/" ||
        (cwd.rfind(mount, 0) == 0 && cwd.size() > mount.size() && cwd[mount.size()] == '/');
    if (inside && mount.size() >= best_mount.size()) {
      best_mount = mount;
      best_type = type;
    }
  }
  return best_type;
}

bool IsNetworkType(const std::string& type) {
  for (const char* network : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p",
                              "fuse.sshfs", "ceph", "glusterfs", "fuse.glusterfs"}) {
    if (type == network) return true;
  }
  return false;
}

// The digits of a figure on the screen, commas and blanks left out.
uint64_t Figure(const PtyTerminal& t, int row, int col, int len) {
  std::string digits;
  for (const char c : t.CellText(row, col, len)) {
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  }
  return digits.empty() ? 0 : std::stoull(digits);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return text;
}

// Opens Equipment, moves the highlight to the report's entry (the pull-down opens on the entry
// chosen last) and chooses it with Enter.
void ChooseReport(PtyTerminal& t, const Report& report) {
  t.SendAlt('e');
  ASSERT_TRUE(WaitForPullDown(t, kEquipmentMenu));
  for (int presses = 0; presses < kEquipmentMenu.Count(); ++presses) {
    if (EntryHighlighted(t, kEquipmentMenu, report.entry)) break;
    t.SendKey(Key::kDown);
    t.Drain(std::chrono::milliseconds(30));
  }
  ASSERT_TRUE(WaitForHighlight(t, kEquipmentMenu, report.entry));
  t.SendKey(Key::kEnter);
}

bool WaitForReport(PtyTerminal& t, const Report& report) {
  return t.WaitFor([&](const PtyTerminal& s) { return ReportShown(s, report); }, kStepTimeout);
}

void ExpectTopBlock(const PtyTerminal& t, const std::string& dump) {
  // The firmware's date "MM/DD/YYYY" as MM/DD/YY; a fixed date of that form where there is none.
  const std::string dmi = ReadFile("/sys/class/dmi/id/bios_date").value_or("");
  bool firmware_date = dmi.size() >= 10 && dmi[2] == '/' && dmi[5] == '/';
  for (const int digit : {0, 1, 3, 4, 6, 7, 8, 9}) {
    firmware_date = firmware_date && std::isdigit(static_cast<unsigned char>(dmi[digit]));
  }
  const std::string date = t.CellText(3, 20, 8);
  if (firmware_date) {
    EXPECT_EQ(date, dmi.substr(0, 6) + dmi.substr(8, 2)) << dump;
  } else {
    ASSERT_EQ(date.size(), 8u) << dump;
    EXPECT_EQ(date[2], '/') << dump;
    EXPECT_EQ(date[5], '/') << dump;
  }
  EXPECT_EQ(t.CellText(4, 53, 5), " 640K") << dump;
  EXPECT_EQ(t.CellText(4, 72, 1), "K") << dump;
  const uint64_t available = Figure(t, 4, 63, 9);
  EXPECT_GE(available, 132u) << dump;
  EXPECT_LE(available, 640u) << dump;
  const uint64_t total_k = MeminfoK("MemTotal");
  const uint64_t extended = total_k > 1024 ? std::min<uint64_t>(total_k - 1024, 65535) : 0;
  const std::string extended_text = std::to_string(extended) + "K";
  EXPECT_EQ(t.CellText(5, 58 - static_cast<int>(extended_text.size()), extended_text.size()),
            extended_text)
      << dump;
  // Expanded memory: 16 KB pages of host memory within the LIM limit of 2048.
  const uint64_t pages = std::min<uint64_t>(total_k / 16, 2048);
  EXPECT_EQ(t.CellText(5, 25, 3), "4.0") << dump;
  EXPECT_EQ(Figure(t, 6, 24, 5), pages) << dump;
  EXPECT_EQ(Figure(t, 6, 47, 9), pages * 16) << dump;
  EXPECT_EQ(t.CellText(6, 56, 1), "K") << dump;
  EXPECT_LE(Figure(t, 7, 24, 5), pages) << dump;
  EXPECT_LE(Figure(t, 6, 63, 8), pages * 16) << dump;
}

TEST(ReportTest, MemoryReportShowsTheHostsMemory) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  ChooseReport(t, kMemoryReport);
  ASSERT_TRUE(WaitForReport(t, kMemoryReport)) << t.ScreenDump();
  const std::string dump = t.ScreenDump();
  ExpectTopBlock(t, dump);
  EXPECT_EQ(t.CellText(2, 1, 80).substr(0, 3), "\u2554") << dump;
  EXPECT_EQ(t.Foreground(2, 1), kLightGrey);
  EXPECT_EQ(t.Foreground(14, 28), kWhite);
  EXPECT_EQ(t.CellText(14, 28, 6), "80486 ") << dump;
  EXPECT_EQ(t.CellText(11, 28, 4), "VGA ") << dump;
  EXPECT_EQ(t.CellText(12, 28, 19), "with at least 256K ") << dump;
  EXPECT_EQ(t.CellText(16, 28, 4), "3.0 ") << dump;
  const uint64_t available_k = MeminfoK("MemAvailable");
  const uint64_t largest = Figure(t, 18, 28, 6);
  EXPECT_EQ(t.CellText(18, 28 + static_cast<int>(std::to_string(largest).size()), 1), "K") << dump;
  if (available_k > 2 * 65535) {
    EXPECT_EQ(largest, 65535u) << dump;
  } else {
    EXPECT_LE(largest, available_k) << dump;
  }
}

TEST(ReportTest, DriveReportAgreesWithTheFileSystemOfTheWorkingDirectory) {
  struct statvfs before {};
  ASSERT_EQ(statvfs(".", &before), 0);
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  ChooseReport(t, kDriveReport);
  ASSERT_TRUE(WaitForReport(t, kDriveReport)) << t.ScreenDump();
  struct statvfs after {};
  ASSERT_EQ(statvfs(".", &after), 0);
  const std::string dump = t.ScreenDump();
  ExpectTopBlock(t, dump);

  const uint64_t unit = before.f_frsize != 0 ? before.f_frsize : before.f_bsize;
  const uint64_t total = uint64_t{before.f_blocks} * unit;
  const uint64_t free_before = uint64_t{before.f_bavail} * unit;
  const uint64_t free_after = uint64_t{after.f_bavail} * unit;
  const uint64_t shown_total = Figure(t, 13, 28, 16);
  const uint64_t shown_used = Figure(t, 14, 28, 16);
  const uint64_t shown_free = Figure(t, 15, 28, 16);
  // The size as df gives it, to the byte (a disk too large for 32-bit cluster counts may lose
  // less than one cluster in a million).
  EXPECT_LE(shown_total, total) << dump;
  EXPECT_GE(shown_total, total - total / 1000000) << dump;
  // The free space as df's "Avail", give or take what other programs wrote meanwhile.
  const uint64_t slack = 256ull << 20;
  EXPECT_GE(shown_free + slack, std::min(free_before, free_after)) << dump;
  EXPECT_LE(shown_free, std::max(free_before, free_after) + slack) << dump;
  EXPECT_EQ(shown_used, shown_total - shown_free) << dump;
  for (int row = 13; row <= 15; ++row) {
    EXPECT_EQ(t.CellText(row, 44, 6), " Bytes") << dump;
    const uint64_t bytes = Figure(t, row, 28, 16);
    EXPECT_EQ(Figure(t, row, 51, 13), bytes / 1024) << "row " << row << dump;
    EXPECT_EQ(t.CellText(row, 64, 2), " K") << dump;
    EXPECT_EQ(Figure(t, row, 66, 14), bytes / 1024 / 1024) << "row " << row << dump;
    EXPECT_EQ(t.CellText(row, 80, 1), "\u2551") << dump;
  }
  // Free clusters, sectors per cluster and total clusters, as the labels say.
  const uint64_t free_clusters = Figure(t, 17, 28, 20);
  const uint64_t sectors = Figure(t, 18, 28, 20);
  const uint64_t clusters = Figure(t, 19, 28, 20);
  ASSERT_GT(clusters, 0u) << dump;
  ASSERT_GT(sectors, 0u) << dump;
  EXPECT_LE(free_clusters, clusters) << dump;
  EXPECT_EQ(shown_total % clusters, 0u) << dump;
  EXPECT_EQ(shown_total / clusters * free_clusters, shown_free) << dump;

  EXPECT_EQ(t.CellText(21, 28, 3), "C: ") << dump;
  EXPECT_EQ(t.CellText(22, 28, 2), "\\ ") << dump;
  const std::string kind = Trimmed(t.CellText(23, 28, 20));
  if (IsNetworkType(WorkingDirectoryFsType())) {
    EXPECT_EQ(kind, "Network Drive") << dump;
  } else {
    EXPECT_TRUE(kind == "Fixed Drive" || kind == "Floppy Drive") << dump;
  }
  if (!fs::exists("/sys/block/fd0")) {
    EXPECT_EQ(t.CellText(10, 28, 14), "Not Installed ") << dump;
  }
  if (!fs::exists("/sys/block/fd1")) {
    EXPECT_EQ(t.CellText(11, 28, 14), "Not Installed ") << dump;
  }
}

TEST(ReportTest, PortsReportCountsTheHostsPortsAndCoprocessor) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  ChooseReport(t, kPortsReport);
  ASSERT_TRUE(WaitForReport(t, kPortsReport)) << t.ScreenDump();
  const std::string dump = t.ScreenDump();
  ExpectTopBlock(t, dump);
  const int printers = ParallelPrinters();
  EXPECT_EQ(t.CellText(11, 28, 2), std::to_string(printers) + " ") << dump;
  EXPECT_EQ(t.CellText(12, 28, 2), std::to_string(SerialPorts()) + " ") << dump;
  EXPECT_EQ(Trimmed(t.CellText(13, 28, 20)), HostHasFpu() ? "Installed" : "Not Installed") << dump;
  for (int port = printers; port < 3; ++port) {
    EXPECT_EQ(Trimmed(t.CellText(15 + 3 * port, 28, 50)), "Not Available") << dump;
    EXPECT_EQ(Trimmed(t.CellText(16 + 3 * port, 28, 50)), "") << dump;
  }
}

TEST(ReportTest, ASecondReportReplacesTheFirstAndTheClockRuns) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  ChooseReport(t, kDriveReport);
  ASSERT_TRUE(WaitForReport(t, kDriveReport)) << t.ScreenDump();
  ChooseReport(t, kPortsReport);
  ASSERT_TRUE(WaitForReport(t, kPortsReport)) << t.ScreenDump();
  // Nothing of the drive report is left: row 23 is the ports report's blank line.
  EXPECT_EQ(t.CellText(23, 1, 80), "\u2551" + std::string(78, ' ') + "\u2551") << t.ScreenDump();
  EXPECT_EQ(t.CellText(17, 1, 2), "\u2560\u2550") << t.ScreenDump();
  const std::string clock = t.CellText(25, 24, 21);
  EXPECT_TRUE(t.WaitFor([&](const PtyTerminal& s) { return s.CellText(25, 24, 21) != clock; },
                        std::chrono::milliseconds(2500)))
      << "the clock stood still under a report\n"
      << t.ScreenDump();
}

}  // namespace
}  // namespace okapi::e2e
