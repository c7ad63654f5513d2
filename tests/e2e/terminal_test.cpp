// What the program does with the terminal it gets: too small a window, and standard streams
// that are not a terminal at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>

#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {
namespace {

// A named window size for the parameterised small-window test. PrintTo makes gtest print the name
// in failure messages instead of the struct's raw bytes.
struct SizeCase {
  const char* name;
  int rows;
  int cols;
  friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class SmallTerminalTest : public testing::TestWithParam<SizeCase> {};

// Each size falls short of 25 rows by 80 columns in at least one direction: "Narrow" lacks one
// column, "Short" lacks one row and "Both" is well under on both. The program must ask for a
// larger window, keep asking, and then start normally once resized to 25 by 80.
TEST_P(SmallTerminalTest, AsksToEnlargeAndStartsOnceLargeEnough) {
  PtyTerminal t(OkapiOptions(GetParam().rows, GetParam().cols));
  ASSERT_TRUE(t.WaitFor(EnlargeRequestShown, kStartTimeout)) << t.ScreenDump();
  // The request is checked again after a pause, so a request that flashes and is then overwritten
  // fails the test.
  t.Drain(300ms);
  EXPECT_TRUE(EnlargeRequestShown(t)) << t.ScreenDump();
  ASSERT_TRUE(t.Running());

  t.Resize(25, 80);
  ASSERT_TRUE(WaitForStartScreen(t));
  // After the resize, the test expects columns 2 to 79 of row 1 in yellow on blue.
  EXPECT_TRUE(t.SpanHasColours(1, 2, 79, kYellow, kBlue)) << t.ScreenDump();
  t.SendKey(Key::kEscape);
  EXPECT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminalTest,
                         testing::Values(SizeCase{"Narrow", 25, 79}, SizeCase{"Short", 24, 80},
                                         SizeCase{"Both", 20, 60}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                           // The case name becomes the test-name suffix, so it must stay a valid
                           // gtest name made of letters, digits and underscores.
                           return info.param.name;
                         });

// A pull-down is opened and its second item highlighted before the window shrinks to 20 by 70.
// After growing back, the same item must still be highlighted, and Enter must close the menu
// without ending the program.
TEST(SmallTerminalTest, ShrinkingWithAPullDownOpenLosesNothing) {
  PtyTerminal t(OkapiOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  t.SendKey(Key::kDown);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 2));

  t.Resize(20, 70);
  ASSERT_TRUE(t.WaitFor(EnlargeRequestShown, kStepTimeout)) << t.ScreenDump();
  ASSERT_TRUE(t.Running());

  t.Resize(25, 80);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 2));
  EXPECT_TRUE(TitleHighlighted(t, kQuitMenu)) << t.ScreenDump();
  EXPECT_EQ(t.CellText(25, 2, 17), "Okapi Version 5.0") << t.ScreenDump();
  t.SendKey(Key::kEnter);
  EXPECT_TRUE(WaitForClosed(t, kQuitMenu));
  EXPECT_TRUE(t.Running());
}

TEST(SmallTerminalTest, CtrlCEndsTheProgramWithTheTerminalRestored) {
  PtyTerminal t(OkapiOptions(20, 60, TerminalReplies::kDeviceAttributes));
  ASSERT_TRUE(t.WaitFor(EnlargeRequestShown, kStartTimeout)) << t.ScreenDump();
  std::string shown;
  // Every row is joined because the test does not fix where on screen the Ctrl+C hint appears.
  for (int row = 1; row <= t.Rows(); ++row) shown += t.RowText(row);
  EXPECT_NE(shown.find("Ctrl+C"), std::string::npos) << t.ScreenDump();
  // This byte is what the Ctrl+C key sends.
  t.Send("\x03");
  std::optional<ExitStatus> status = t.WaitExit(kStepTimeout);
  ASSERT_TRUE(status.has_value()) << "still running; screen:\n" << t.ScreenDump();
  // Both death by SIGINT and a non-zero exit count as the program ending on Ctrl+C.
  EXPECT_TRUE(status->signal == SIGINT || (status->exited && status->code != 0));
  EXPECT_TRUE(TerminalRestored(t));
}

// The Escape sent while the window is too small must not end the program. After the resize, the
// quit menu is expected to open without Escape being sent again.
TEST(SmallTerminalTest, OtherKeysWaitForTheWindowToGrow) {
  PtyTerminal t(OkapiOptions(20, 60, TerminalReplies::kDeviceAttributes));
  ASSERT_TRUE(t.WaitFor(EnlargeRequestShown, kStartTimeout)) << t.ScreenDump();
  t.SendKey(Key::kEscape);
  t.Drain(200ms);
  ASSERT_TRUE(t.Running());
  t.Resize(25, 80);
  EXPECT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
}

// Alt+letter in an xterm with its default settings comes as an 8-bit character unless the
// terminal is asked to send ESC before it; the terminal's own setting comes back at the end.
TEST(TerminalModesTest, AltSendsEscapeWhileRunningAndTheSettingsComeBack) {
  PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kDeviceAttributes));
  ASSERT_TRUE(WaitForStartScreen(t));
  const std::string running = t.RawOutput();
  // The save sequence must be present and must come before the set sequence. This ensures the
  // settings put back at the end are the terminal's own, not the ones the program set.
  const size_t saved = running.find("\x1b[?1036;1039s");
  ASSERT_NE(saved, std::string::npos) << "the terminal's settings are not saved";
  EXPECT_LT(saved, running.find("\x1b[?1036;1039h"));
  EXPECT_EQ(PrivateMode(running, 1036), true);
  EXPECT_EQ(PrivateMode(running, 1039), true);
  t.SendAlt('q');
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitExit(kStepTimeout).has_value());
  // Only the output written after the start screen is searched, so the restore sequence has to be
  // written on the way out.
  const std::string after = t.RawOutput().substr(running.size());
  EXPECT_NE(after.find("\x1b[?1036;1039r"), std::string::npos) << "the settings are not put back";
  EXPECT_TRUE(TerminalRestored(t));
}

// With TERM set to "dumb", the program must exit non-zero before drawing anything, and its message
// must name the terminal type. Stderr goes to a pipe so ErrorOutput reads it apart from the
// screen.
TEST(NotATerminalTest, ADumbTerminalIsRefusedWithAReason) {
  PtyOptions options = OkapiOptions();
  options.term = "dumb";
  options.stderr_to = Stream::kPipe;
  PtyTerminal t(options);
  std::optional<ExitStatus> status = t.WaitExit(kStartTimeout);
  ASSERT_TRUE(status.has_value()) << "still running; screen:\n" << t.ScreenDump();
  EXPECT_TRUE(status->exited && status->code != 0);
  EXPECT_NE(t.ErrorOutput().find("Illegal function call: "), std::string::npos) << t.ErrorOutput();
  EXPECT_NE(t.ErrorOutput().find("dumb"), std::string::npos) << t.ErrorOutput();
  // The program must not have written this sequence at all before refusing.
  EXPECT_EQ(t.RawOutput().find("\x1b[?1049h"), std::string::npos);
  EXPECT_TRUE(TerminalRestored(t));
}

struct StreamCase {
  const char* name;
  Stream stdin_to;
  Stream stdout_to;
  friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
};

class NotATerminalTest : public testing::TestWithParam<StreamCase> {};

// Each case points standard input, output or both at /dev/null, with stderr piped. The program
// must end on its own with a non-zero code rather than by a signal.
TEST_P(NotATerminalTest, ReportsIllegalFunctionCallAndExitsNonZero) {
  PtyOptions options = OkapiOptions();
  options.stdin_to = GetParam().stdin_to;
  options.stdout_to = GetParam().stdout_to;
  options.stderr_to = Stream::kPipe;
  PtyTerminal t(options);
  std::optional<ExitStatus> status = t.WaitExit(kStartTimeout);
  ASSERT_TRUE(status.has_value()) << "still running; screen:\n" << t.ScreenDump();
  EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
  EXPECT_NE(status->code, 0);
  std::string err = t.ErrorOutput();
  const std::string message = "Illegal function call";
  const size_t at = err.find(message);
  ASSERT_NE(at, std::string::npos) << "stderr: " << err;
  // A reason comes with it.
  err.erase(at, message.size());
  // After the fixed message is cut out, at least one letter must remain. For example, "Illegal
  // function call: xyz" leaves ": xyz" and passes, while "Illegal function call." alone leaves
  // only "." and fails.
  EXPECT_NE(std::count_if(err.begin(), err.end(), [](char c) { return std::isalpha(c) != 0; }), 0)
      << "no reason given: " << t.ErrorOutput();
  EXPECT_TRUE(TerminalRestored(t));
}

// As above, each case name doubles as the gtest suffix, so it keeps to identifier characters.
INSTANTIATE_TEST_SUITE_P(
    Streams, NotATerminalTest,
    testing::Values(StreamCase{"StdinNull", Stream::kDevNull, Stream::kTerminal},
                    StreamCase{"StdoutNull", Stream::kTerminal, Stream::kDevNull},
                    StreamCase{"BothNull", Stream::kDevNull, Stream::kDevNull}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

}  // namespace
}  // namespace okapi::e2e
