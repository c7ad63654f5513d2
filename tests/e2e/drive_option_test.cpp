// --drive-c in the real program on the screen: the folder it names is drive C: for the file tools
// and the drive report, wherever the program was started; a folder that cannot serve ends the
// program before it writes a byte to the terminal or changes its settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/drive_folder.h"
#include "tests/e2e/okapi_session.h"
#include "tests/support/case_table.h"

namespace okapi::e2e {
namespace {

using test_support::EachCase;

bool AnyRowHas(const PtyTerminal& t, const std::string& text) {
  for (int row = 2; row <= 24; ++row) {
    if (t.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(DriveOptionE2e, TheNamedFolderIsDriveCForTheFilesAndTheDriveReport) {
  DriveFolder folder("size=64m");  // a tmpfs of a known size where mounting is allowed
  folder.Put("AUTOEXEC.BAT", "@ECHO OFF\r\nREM on the named drive\r\n");
  PtyOptions options = OkapiOptions();
  options.argv = {OKAPI_BINARY, "--drive-c", folder.path().string()};
  PtyTerminal t(options);  // started in the test's own working directory
  ASSERT_TRUE(WaitForStartScreen(t));

  t.SendAlt('f');
  ASSERT_TRUE(WaitForHighlight(t, kFilesMenu, 1));
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitForText(4, 2, "REM on the named drive", kStepTimeout)) << t.ScreenDump();
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForStartScreen(t));

  t.SendAlt('e');
  ASSERT_TRUE(WaitForHighlight(t, kEquipmentMenu, 1));
  t.SendKey(Key::kDown);
  ASSERT_TRUE(WaitForHighlight(t, kEquipmentMenu, 2));
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(
      t.WaitFor([](const PtyTerminal& p) { return AnyRowHas(p, "Logged Drive"); }, kStepTimeout))
      << t.ScreenDump();
  if (folder.mounted()) {
    EXPECT_TRUE(AnyRowHas(t, "Total Disk Storage    :        67,108,864 Bytes")) << t.ScreenDump();
  }
  EXPECT_TRUE(t.Running());
}

TEST(DriveOptionE2e, AFolderThatCannotServeEndsTheProgramBeforeTheTerminalIsTouched) {
  DriveFolder folder;
  folder.Put("file", "not a folder");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {{(folder.path() / "missing").string(), "No such file or directory"},
               {(folder.path() / "file").string(), "Not a directory"},
               {"", "No such file or directory"}};
  for (const auto& c : EachCase(cases, [](const auto& c) { return c.path; })) {
    PtyOptions options = OkapiOptions();
    options.argv = {OKAPI_BINARY, "-C", c.path};
    options.stderr_to = Stream::kPipe;
    PtyTerminal t(options);
    const std::optional<ExitStatus> status = t.WaitExit(kStepTimeout);
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 2);
    EXPECT_EQ(t.ErrorOutput(), "okapi: drive C: folder '" + c.path + "': " + c.reason + "\n");
    EXPECT_EQ(t.RawOutput(), "") << "the terminal was written to";
    EXPECT_TRUE(TerminalRestored(t));
  }
}

}  // namespace
}  // namespace okapi::e2e
