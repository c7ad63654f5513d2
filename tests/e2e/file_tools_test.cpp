// The file tools in the real program: editing AUTOEXEC.BAT in a folder of its own as drive C: and
// saving it, and the environment listing shown and removed again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/drive_folder.h"
#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {
namespace {

namespace fs = std::filesystem;

// Alt+F opens Files on entry 1. The loop then steps Down to `entry`, counted from 1, and confirms
// each highlight before Enter. Entry 1 sends no Down; entry 3 sends two.
void ChooseFilesEntry(PtyTerminal& t, int entry) {
  t.SendAlt('f');
  ASSERT_TRUE(WaitForHighlight(t, kFilesMenu, 1));
  for (int k = 1; k < entry; ++k) {
    t.SendKey(Key::kDown);
    ASSERT_TRUE(WaitForHighlight(t, kFilesMenu, k + 1));
  }
  t.SendKey(Key::kEnter);
}

TEST(FileToolsE2e, EditingAutoexecAndSavingWritesTheFileAndItsBackup) {
  DriveFolder folder;
  const std::string original = "@ECHO OFF\r\nPATH C:\\DOS\r\n";
  // The file is written in lower case, while the backup later appears as AUTOEXEC.BAK.
  folder.Put("autoexec.bat", original);  // found whatever its case
  // Mode 0640 is set here so the test can later check that saving keeps it.
  chmod((folder.path() / "autoexec.bat").c_str(), 0640);
  PtyTerminal t(InFolder(folder));
  ASSERT_TRUE(WaitForStartScreen(t));
  ChooseFilesEntry(t, 1);
  ASSERT_TRUE(t.WaitForText(2, 2, "@ECHO OFF", kStepTimeout)) << t.ScreenDump();
  EXPECT_TRUE(t.WaitForText(4, 2, "PATH C:\\DOS", kStepTimeout)) << t.ScreenDump();
  EXPECT_TRUE(t.WaitForText(25, 1, " ESC - Quit    F1 - Help    ALT+S - Save", kStepTimeout));

  t.SendText("REM ");
  ASSERT_TRUE(t.WaitForText(2, 2, "REM @ECHO OFF", kStepTimeout)) << t.ScreenDump();
  t.SendAlt('s');
  const std::string saved = "REM @ECHO OFF\r\nPATH C:\\DOS\r\n";
  // The file is written by the program's process, so the check polls until the saved text appears
  // instead of reading once.
  ASSERT_TRUE(Eventually([&] { return folder.Read("autoexec.bat") == saved; }))
      << folder.Read("autoexec.bat").value_or("(none)");
  // The backup holds the text from before the edit, not the saved text.
  EXPECT_TRUE(Eventually([&] { return folder.Read("AUTOEXEC.BAK") == original; }));
  struct stat st {};
  ASSERT_EQ(stat((folder.path() / "autoexec.bat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Names sorts by byte value, so "AUTOEXEC.BAK" comes before "autoexec.bat". Exactly two names
  // means no other file is left behind.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"AUTOEXEC.BAK", "autoexec.bat"}));

  t.SendKey(Key::kEscape);
  // A blank row 2 means the editor's text is gone from the screen.
  ASSERT_TRUE(t.WaitFor(
      [](const PtyTerminal& p) { return p.RowText(2).find_first_not_of(' ') == std::string::npos; },
      kStepTimeout))
      << t.ScreenDump();
  EXPECT_TRUE(StartScreenShown(t));
  EXPECT_TRUE(t.Running());
}

// A link at the backup's name is replaced, never written through; the backup is as private as
// the file; nothing else is left in the folder.
TEST(FileToolsE2e, ALinkAtTheBackupsNameIsReplacedAndTheBackupIsNoWiderThanTheFile) {
  DriveFolder folder;
  const std::string original = "SET SECRET=1\r\n";
  folder.Put("AUTOEXEC.BAT", original);
  chmod((folder.path() / "AUTOEXEC.BAT").c_str(), 0600);
  // The target is a sibling of the folder, named after it with ".out" added. It lies outside the
  // folder, so DriveFolder's removal does not take it and it is removed by hand below.
  const auto outside = folder.path().parent_path() / (folder.path().filename().string() + ".out");
  std::ofstream(outside) << "outside";
  // A symbolic link at the backup's name points outside the folder before the save.
  std::filesystem::create_symlink(outside, folder.path() / "AUTOEXEC.BAK");
  PtyTerminal t(InFolder(folder));
  ASSERT_TRUE(WaitForStartScreen(t));
  ChooseFilesEntry(t, 1);
  ASSERT_TRUE(t.WaitForText(2, 2, "SET SECRET=1", kStepTimeout)) << t.ScreenDump();
  t.SendText("REM ");
  ASSERT_TRUE(t.WaitForText(2, 2, "REM SET", kStepTimeout)) << t.ScreenDump();
  t.SendAlt('s');
  ASSERT_TRUE(Eventually([&] { return folder.Read("AUTOEXEC.BAT") == "REM " + original; }))
      << folder.Read("AUTOEXEC.BAT").value_or("(none)");
  // The outside file still reading "outside" proves the backup was not written through the link.
  std::ifstream kept(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "outside");
  std::filesystem::remove(outside);
  struct stat st {};
  // lstat inspects the link itself, not its target. A regular file here means the link was
  // replaced.
  ASSERT_EQ(lstat((folder.path() / "AUTOEXEC.BAK").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.Read("AUTOEXEC.BAK"), original);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"AUTOEXEC.BAK", "AUTOEXEC.BAT"}));
  t.SendKey(Key::kEscape);
  EXPECT_TRUE(t.Running());
}

TEST(FileToolsE2e, TheEnvironmentListingShowsTheVariablesAndIsRemovedAfterwards) {
  DriveFolder folder;
  // The second value holds byte 0x01, a control character between "a" and "z".
  PtyTerminal t(InFolder(folder, {"OKAPI_E2E_MARK=seen in the listing", "OKAPI_E2E_ODD=a\x01z"}));
  ASSERT_TRUE(WaitForStartScreen(t));
  ChooseFilesEntry(t, 3);
  ASSERT_TRUE(t.WaitForText(25, 25, "Press Escape to quit", kStepTimeout)) << t.ScreenDump();
  // Returns the screen row (2 to 24) whose text contains `text`, or 0 when none does, so a result
  // above 0 means the text is present.
  const auto row_with = [](const PtyTerminal& p, const std::string& text) {
    for (int row = 2; row <= 24; ++row) {
      if (p.RowText(row).find(text) != std::string::npos) return row;
    }
    return 0;
  };
  ASSERT_TRUE(t.WaitFor([&](const PtyTerminal& p) { return row_with(p, "OKAPI_E2E_MARK") > 0; },
                        kStepTimeout))
      << t.ScreenDump();
  const int mark = row_with(t, "OKAPI_E2E_MARK");
  // 35 cells: "OKAPI_E2E_MARK=seen in the listing" is 14 + 1 + 19 = 34 characters, followed by one
  // blank.
  EXPECT_EQ(t.CellText(mark, 1, 35), "OKAPI_E2E_MARK=seen in the listing ");
  EXPECT_EQ(t.Foreground(mark, 1), kYellow);
  EXPECT_EQ(t.Background(mark, 1), kBlue);
  // A control character in a value is shown as its glyph, never sent to the terminal as it is.
  const int odd = row_with(t, "OKAPI_E2E_ODD");
  ASSERT_GT(odd, 0) << t.ScreenDump();
  // "OKAPI_E2E_ODD=" is 14 characters, so the value starts at column 15. Its middle byte 0x01 must
  // appear as U+263A.
  EXPECT_EQ(t.CellText(odd, 15, 3), "a\u263az");
  EXPECT_EQ(t.RawOutput().find('\x01'), std::string::npos);

  struct stat st {};
  // While the listing is shown, it exists as COMSPEC.DOC in the drive folder with mode 0600.
  ASSERT_EQ(stat((folder.path() / "COMSPEC.DOC").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(t.WaitFor(
      [](const PtyTerminal& p) {
        return StartScreenShown(p) && p.RowText(2).find_first_not_of(' ') == std::string::npos;
      },
      kStepTimeout))
      << t.ScreenDump();
  // After Escape the listing file is deleted, leaving the fresh folder empty.
  EXPECT_TRUE(Eventually([&] { return folder.Names().empty(); }));
}

TEST(FileToolsE2e, AListingFileThatIsAlreadyThereIsLeftUntouched) {
  DriveFolder folder;
  // A COMSPEC.DOC put there beforehand must survive the listing, both its name and its content.
  folder.Put("COMSPEC.DOC", "the user's own notes\r\n");
  PtyTerminal t(InFolder(folder, {"OKAPI_E2E_MARK=seen in the listing"}));
  ASSERT_TRUE(WaitForStartScreen(t));
  ChooseFilesEntry(t, 3);
  ASSERT_TRUE(t.WaitFor(
      [](const PtyTerminal& p) {
        for (int row = 2; row <= 24; ++row) {
          if (p.RowText(row).find("OKAPI_E2E_MARK") != std::string::npos) return true;
        }
        return false;
      },
      kStepTimeout))
      << t.ScreenDump();
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(t.WaitFor(StartScreenShown, kStepTimeout)) << t.ScreenDump();
  // The test polls until only one name is left, then checks that it is the user's file with its
  // text unchanged.
  EXPECT_TRUE(Eventually([&] { return folder.Names().size() == 1; }));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"COMSPEC.DOC"});
  EXPECT_EQ(folder.Read("COMSPEC.DOC"), "the user's own notes\r\n");
}

// A signal that ends the program while the listing is shown takes the listing with it.
class ListingOnSignalTest : public testing::TestWithParam<int> {};

TEST_P(ListingOnSignalTest, TheListingIsRemovedAndTheTerminalRestored) {
  DriveFolder folder;
  // autoexec.bat gives the folder one file that must stay, so the Names check separates "listing
  // removed" from "everything removed".
  folder.Put("autoexec.bat", "REM\r\n");
  PtyTerminal t(InFolder(folder, {"OKAPI_E2E_MARK=seen in the listing"}));
  ASSERT_TRUE(WaitForStartScreen(t));
  ChooseFilesEntry(t, 3);
  ASSERT_TRUE(t.WaitForText(25, 25, "Press Escape to quit", kStepTimeout)) << t.ScreenDump();
  // The test waits until the listing exists on disk, so the signal really arrives while there is a
  // file to remove.
  ASSERT_TRUE(Eventually([&] { return folder.Read("COMSPEC.DOC").has_value(); }));
  t.Signal(GetParam());
  const std::optional<ExitStatus> status = t.WaitExit(kStepTimeout);
  ASSERT_TRUE(status.has_value()) << "still running; screen:\n" << t.ScreenDump();
  // Unlike SignalTest, this test accepts only death by the signal itself, not a nonzero exit code.
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->signal, GetParam());
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"autoexec.bat"});
  EXPECT_TRUE(TerminalRestored(t));
}

INSTANTIATE_TEST_SUITE_P(Signals, ListingOnSignalTest, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           // sigabbrev_np gives the name without "SIG", so the tests are named
                           // TERM, HUP and INT.
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace okapi::e2e
