// Every way the program ends gives the terminal back as it was: Quit > DOS with exit code 0,
// and the termination signals, from the bar and from inside a pull-down.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {
namespace {

struct QuitCase {
  const char* name;
  TerminalReplies replies;
  std::function<void(PtyTerminal&)> choose_dos;
  friend void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }
};

// Escape from the idle bar opens the Quit pull-down. The wait for entry 1 to be highlighted makes
// sure the pull-down is open before the caller sends its next key, so that key reaches the
// pull-down and not the bar.
void OpenQuitWithEscape(PtyTerminal& t) {
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
}

class QuitToDosTest : public testing::TestWithParam<QuitCase> {};

// Each case starts at 80 x 25 with its own terminal replies and runs its steps. It then needs a
// normal exit with code 0 and the terminal restored. An empty status means the program was still
// running after kStepTimeout.
TEST_P(QuitToDosTest, EndsWithExitCodeZeroAndRestoresTheTerminal) {
  PtyTerminal t(OkapiOptions(25, 80, GetParam().replies));
  ASSERT_TRUE(WaitForStartScreen(t));
  GetParam().choose_dos(t);
  std::optional<ExitStatus> status = t.WaitExit(kStepTimeout);
  ASSERT_TRUE(status.has_value()) << "still running; screen:\n" << t.ScreenDump();
  EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
  EXPECT_EQ(status->code, 0);
  EXPECT_TRUE(TerminalRestored(t));
}

// The test names come from info.param.name, so each case name must be a distinct identifier that
// gtest accepts.
INSTANTIATE_TEST_SUITE_P(
    Ways, QuitToDosTest,
    testing::Values(QuitCase{"EscapeThenEnter", TerminalReplies::kNone,
                             [](PtyTerminal& t) {
                               OpenQuitWithEscape(t);
                               // Every case ends with entry 1 of kQuitMenu highlighted when it
                               // chooses, so choosing entry 1 is what ends the program with code
                               // 0.
                               t.SendKey(Key::kEnter);
                             }},
                    QuitCase{"EscapeThenLetterD", TerminalReplies::kDeviceAttributes,
                             [](PtyTerminal& t) {
                               OpenQuitWithEscape(t);
                               // Down first moves the highlight to entry 2, so the letter has to
                               // bring it back to entry 1. Starting on entry 1 would not show that
                               // "d" moves the highlight at all.
                               t.SendKey(Key::kDown);
                               ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 2));
                               t.SendText("d");
                               ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
                               t.SendKey(Key::kEnter);
                             }},
                    QuitCase{"KittyEscapeThenEnter", TerminalReplies::kKittyKeyboard,
                             [](PtyTerminal& t) {
                               OpenQuitWithEscape(t);
                               t.SendKey(Key::kEnter);
                             }},
                    QuitCase{"KittyAltQThenD", TerminalReplies::kKittyKeyboard,
                             [](PtyTerminal& t) {
                               t.SendAlt('q');
                               ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
                               // Upper-case D under the kitty keyboard replies, with Enter sent
                               // straight after it and no wait for a highlight in between.
                               t.SendText("D");
                               t.SendKey(Key::kEnter);
                             }},
                    QuitCase{"MouseReleaseOnDos", TerminalReplies::kNone,
                             [](PtyTerminal& t) {
                               // A press on row 1, column 63 of the bar opens the Quit pull-down.
                               // A drag down to row 3 highlights entry 1, and the release on that
                               // cell chooses it without any key being sent.
                               t.MousePress(1, 63);
                               ASSERT_TRUE(WaitForPullDown(t, kQuitMenu));
                               t.MouseDrag(3, 63);
                               ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
                               t.MouseRelease(3, 63);
                             }}),
    [](const testing::TestParamInfo<QuitCase>& info) { return info.param.name; });

// Where the program is when the signal comes.
enum class Situation { kIdleOnBar, kPullDownOpen, kWindowTooSmall, kReportShown };

// Chooses the Memory report (the pull-down of a fresh program opens on its first entry) and
// waits until it is drawn.
void ShowMemoryReport(PtyTerminal& t) {
  t.SendAlt('e');
  ASSERT_TRUE(WaitForHighlight(t, kEquipmentMenu, 1));
  // The loop starts at entry 2 because the pull-down opens on entry 1, and it waits for each
  // highlight before the next Down. For example, kMemoryReport.entry = 3 sends two Downs and waits
  // for 2 and then 3; an entry of 1 sends none.
  for (int entry = 2; entry <= kMemoryReport.entry; ++entry) {
    t.SendKey(Key::kDown);
    ASSERT_TRUE(WaitForHighlight(t, kEquipmentMenu, entry));
  }
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(
      t.WaitFor([](const PtyTerminal& s) { return ReportShown(s, kMemoryReport); }, kStepTimeout))
      << t.ScreenDump();
}

// Which signal to send, the terminal replies to give at start-up, and the situation to reach
// before sending it.
struct SignalCase {
  const char* name;
  int signal;
  TerminalReplies replies;
  Situation situation;
  friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

class SignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalTest, EndsTheProgramAndRestoresTheTerminal) {
  const SignalCase& c = GetParam();
  // kWindowTooSmall runs in a 60 x 20 window, below the 80 x 25 the program needs. So the test
  // waits up to kStartTimeout for the enlarge request and not for the start screen.
  const bool too_small = c.situation == Situation::kWindowTooSmall;
  PtyTerminal t(OkapiOptions(too_small ? 20 : 25, too_small ? 60 : 80, c.replies));
  if (too_small) {
    ASSERT_TRUE(t.WaitFor(EnlargeRequestShown, kStartTimeout)) << t.ScreenDump();
  } else {
    ASSERT_TRUE(WaitForStartScreen(t));
  }
  if (c.situation == Situation::kPullDownOpen) OpenQuitWithEscape(t);
  if (c.situation == Situation::kReportShown) ShowMemoryReport(t);
  // The signal is sent only after the chosen situation has been reached and confirmed on the
  // screen.
  t.Signal(c.signal);
  std::optional<ExitStatus> status = t.WaitExit(kStepTimeout);
  ASSERT_TRUE(status.has_value()) << "still running after signal " << c.signal;
  // Either the conventional exit code after a signal or death by the signal itself.
  EXPECT_TRUE((status->exited && status->code != 0) || status->signal == c.signal)
      << "exited " << status->exited << " code " << status->code << " signal " << status->signal;
  // The terminal must be restored whether the program exited or died by the signal.
  EXPECT_TRUE(TerminalRestored(t));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalTest,
    testing::Values(
        SignalCase{"Term", SIGTERM, TerminalReplies::kNone, Situation::kIdleOnBar},
        SignalCase{"Hup", SIGHUP, TerminalReplies::kDeviceAttributes, Situation::kIdleOnBar},
        SignalCase{"Int", SIGINT, TerminalReplies::kNone, Situation::kIdleOnBar},
        SignalCase{"TermKitty", SIGTERM, TerminalReplies::kKittyKeyboard, Situation::kIdleOnBar},
        SignalCase{"TermInPullDown", SIGTERM, TerminalReplies::kNone, Situation::kPullDownOpen},
        SignalCase{"IntInPullDownKitty", SIGINT, TerminalReplies::kKittyKeyboard,
                   Situation::kPullDownOpen},
        SignalCase{"HupWhileTooSmall", SIGHUP, TerminalReplies::kDeviceAttributes,
                   Situation::kWindowTooSmall},
        SignalCase{"TermInReport", SIGTERM, TerminalReplies::kDeviceAttributes,
                   Situation::kReportShown},
        SignalCase{"HupInReport", SIGHUP, TerminalReplies::kNone, Situation::kReportShown},
        SignalCase{"IntInReport", SIGINT, TerminalReplies::kKittyKeyboard,
                   Situation::kReportShown}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

// The terminal says it speaks the kitty keyboard protocol, so nonzero flags are expected once
// started. After Quit > DOS they must be back to 0.
TEST(KittyKeyboardTest, FlagsPushedAtStartArePoppedAtQuit) {
  PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kKittyKeyboard));
  ASSERT_TRUE(WaitForStartScreen(t));
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& p) { return p.KittyFlags() != 0; }, kStepTimeout))
      << "no kitty keyboard flags pushed after the terminal said it speaks the protocol";
  OpenQuitWithEscape(t);
  t.SendKey(Key::kEnter);
  // The test requires the exit first, so KittyFlags below is read only after the program has
  // ended.
  ASSERT_TRUE(t.WaitExit(kStepTimeout).has_value());
  EXPECT_EQ(t.KittyFlags(), 0);
  EXPECT_TRUE(TerminalRestored(t));
}

}  // namespace
}  // namespace okapi::e2e
