// Faults around the start-up file editor in the real program: a signal with unsaved changes, a
// save onto a full or read-only file system or onto a read-only file, and the window shrinking
// below 80 x 25 while editing. The file on disk stays as it was and the text stays in the editor.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/drive_folder.h"
#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kOriginal = "@ECHO OFF\r\nPATH C:\\DOS\r\n";

// A drive folder with AUTOEXEC.BAT in it.
class Folder : public DriveFolder {
 public:
  explicit Folder(const char* tmpfs_options = nullptr) : DriveFolder(tmpfs_options) {
    Put("AUTOEXEC.BAT", kOriginal);
  }
};

// Files > Edit AUTOEXEC.BAT, and "REM " typed at the start of the text (not saved).
void EditWithChanges(PtyTerminal& t) {
  ASSERT_TRUE(WaitForStartScreen(t));
  t.SendAlt('f');
  ASSERT_TRUE(WaitForHighlight(t, kFilesMenu, 1));
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText(2, 2, "@ECHO OFF", kStepTimeout)) << t.ScreenDump();
  t.SendText("REM ");
  ASSERT_TRUE(t.WaitForText(2, 2, "REM @ECHO OFF", kStepTimeout)) << t.ScreenDump();
}

bool MessageShown(const PtyTerminal& t) {
  for (int row = 1; row <= 25; ++row) {
    if (t.RowText(row).find("Hit any key") != std::string::npos) return true;
  }
  return false;
}

// Alt+S fails: a message, and after a key the editor with the text as it was typed.
void ExpectSaveRefused(PtyTerminal& t) {
  t.SendAlt('s');
  ASSERT_TRUE(t.WaitFor(MessageShown, kStepTimeout)) << t.ScreenDump();
  t.SendText("x");
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& p) { return !MessageShown(p); }, kStepTimeout))
      << t.ScreenDump();
  EXPECT_EQ(t.CellText(2, 2, 13), "REM @ECHO OFF") << t.ScreenDump();
  EXPECT_TRUE(t.Running());
}

class EditorSignalTest : public testing::TestWithParam<int> {};

TEST_P(EditorSignalTest, UnsavedChangesLeaveTheFileAsItWas) {
  Folder folder;
  PtyTerminal t(InFolder(folder));
  EditWithChanges(t);
  t.Signal(GetParam());
  const std::optional<ExitStatus> status = t.WaitExit(kStepTimeout);
  ASSERT_TRUE(status.has_value()) << "still running; screen:\n" << t.ScreenDump();
  EXPECT_EQ(folder.Read("AUTOEXEC.BAT"), kOriginal);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"AUTOEXEC.BAT"});
  EXPECT_TRUE(TerminalRestored(t));
}

INSTANTIATE_TEST_SUITE_P(Signals, EditorSignalTest, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST(SaveFaultTest, AFullFileSystemKeepsTheFileAndTheText) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs to fill needs root";
  Folder folder("size=256k,mode=0700");
  if (!folder.mounted()) GTEST_SKIP() << "no tmpfs could be mounted here";
  folder.Fill();
  PtyTerminal t(InFolder(folder));
  EditWithChanges(t);
  ExpectSaveRefused(t);
  EXPECT_EQ(folder.Read("AUTOEXEC.BAT"), kOriginal);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"AUTOEXEC.BAT", "filler"}));
}

TEST(SaveFaultTest, AReadOnlyFileSystemKeepsTheFileAndTheText) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a read-only tmpfs needs root";
  Folder folder("size=256k,mode=0700");
  if (!folder.mounted()) GTEST_SKIP() << "no tmpfs could be mounted here";
  ASSERT_EQ(mount(nullptr, folder.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  PtyTerminal t(InFolder(folder));
  EditWithChanges(t);
  ExpectSaveRefused(t);
  EXPECT_EQ(folder.Read("AUTOEXEC.BAT"), kOriginal);
}

TEST(SaveFaultTest, AReadOnlyFileInAReadOnlyFolderKeepsTheFileAndTheText) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes to read-only files (see the read-only mount)";
  Folder folder;
  fs::permissions(folder.path() / "AUTOEXEC.BAT", fs::perms::owner_read);
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  PtyTerminal t(InFolder(folder));
  EditWithChanges(t);
  ExpectSaveRefused(t);
  EXPECT_EQ(folder.Read("AUTOEXEC.BAT"), kOriginal);
}

TEST(EditorResizeTest, ShrinkingBelowTheScreenAndGrowingBackRedrawsTheText) {
  Folder folder;
  PtyTerminal t(InFolder(folder));
  EditWithChanges(t);
  t.Resize(20, 60);
  ASSERT_TRUE(t.WaitFor(EnlargeRequestShown, kStepTimeout)) << t.ScreenDump();
  t.Resize(25, 80);
  ASSERT_TRUE(t.WaitForText(2, 2, "REM @ECHO OFF", kStepTimeout)) << t.ScreenDump();
  EXPECT_TRUE(t.WaitForText(4, 2, "PATH C:\\DOS", kStepTimeout)) << t.ScreenDump();
  // Still editing the same text: typing goes on where it was.
  t.SendText("X");
  EXPECT_TRUE(t.WaitForText(2, 2, "REM X@ECHO OFF", kStepTimeout)) << t.ScreenDump();
  EXPECT_EQ(folder.Read("AUTOEXEC.BAT"), kOriginal);
}

}  // namespace
}  // namespace okapi::e2e
