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

void OpenQuitWithEscape(PtyTerminal& t) {
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
}

class QuitToDosTest : public testing::TestWithParam<QuitCase> {};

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

INSTANTIATE_TEST_SUITE_P(
    Ways, QuitToDosTest,
    testing::Values(QuitCase{"EscapeThenEnter", TerminalReplies::kNone,
                             [](PtyTerminal& t) {
                               OpenQuitWithEscape(t);
                               t.SendKey(Key::kEnter);
                             }},
                    QuitCase{"EscapeThenLetterD", TerminalReplies::kDeviceAttributes,
                             [](PtyTerminal& t) {
                               OpenQuitWithEscape(t);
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
                               t.SendText("D");
                               t.SendKey(Key::kEnter);
                             }},
                    QuitCase{"MouseReleaseOnDos", TerminalReplies::kNone,
                             [](PtyTerminal& t) {
                               t.MousePress(1, 63);
                               ASSERT_TRUE(WaitForPullDown(t, kQuitMenu));
                               t.MouseDrag(3, 63);
                               ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
                               t.MouseRelease(3, 63);
                             }}),
    [](const testing::TestParamInfo<QuitCase>& info) { return info.param.name; });

struct SignalCase {
  const char* name;
  int signal;
  TerminalReplies replies;
  bool menu_open;  // the signal comes while the Quit pull-down is open
  friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

class SignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalTest, EndsTheProgramAndRestoresTheTerminal) {
  const SignalCase& c = GetParam();
  PtyTerminal t(OkapiOptions(25, 80, c.replies));
  ASSERT_TRUE(WaitForStartScreen(t));
  if (c.menu_open) OpenQuitWithEscape(t);
  t.Signal(c.signal);
  std::optional<ExitStatus> status = t.WaitExit(kStepTimeout);
  ASSERT_TRUE(status.has_value()) << "still running after signal " << c.signal;
  // Either the conventional exit code after a signal or death by the signal itself.
  EXPECT_TRUE((status->exited && status->code != 0) || status->signal == c.signal)
      << "exited " << status->exited << " code " << status->code << " signal " << status->signal;
  EXPECT_TRUE(TerminalRestored(t));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalTest,
    testing::Values(SignalCase{"Term", SIGTERM, TerminalReplies::kNone, false},
                    SignalCase{"Hup", SIGHUP, TerminalReplies::kDeviceAttributes, false},
                    SignalCase{"Int", SIGINT, TerminalReplies::kNone, false},
                    SignalCase{"TermKitty", SIGTERM, TerminalReplies::kKittyKeyboard, false},
                    SignalCase{"TermInPullDown", SIGTERM, TerminalReplies::kNone, true},
                    SignalCase{"IntInPullDownKitty", SIGINT, TerminalReplies::kKittyKeyboard,
                               true}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

TEST(KittyKeyboardTest, FlagsPushedAtStartArePoppedAtQuit) {
  PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kKittyKeyboard));
  ASSERT_TRUE(WaitForStartScreen(t));
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& p) { return p.KittyFlags() != 0; }, kStepTimeout))
      << "no kitty keyboard flags pushed after the terminal said it speaks the protocol";
  OpenQuitWithEscape(t);
  t.SendKey(Key::kEnter);
  ASSERT_TRUE(t.WaitExit(kStepTimeout).has_value());
  EXPECT_EQ(t.KittyFlags(), 0);
  EXPECT_TRUE(TerminalRestored(t));
}

}  // namespace
}  // namespace okapi::e2e
