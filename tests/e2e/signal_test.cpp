// Signals from outside: every signal whose default action ends the process restores the
// terminal first, also when the terminal has stopped reading; a stop signal gives the terminal
// back before the program stops and takes it over again, repainted, when it continues.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {
namespace {

struct EndingSignal {
  const char* name;
  int signal;
  friend void PrintTo(const EndingSignal& c, std::ostream* os) { *os << c.name; }
};

class EndingSignalTest : public testing::TestWithParam<EndingSignal> {};

TEST_P(EndingSignalTest, RestoresTheTerminalAndEndsByTheSignal) {
  PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kDeviceAttributes));
  ASSERT_TRUE(WaitForStartScreen(t));
  t.Signal(GetParam().signal);
  std::optional<ExitStatus> status = t.WaitExit(kStepTimeout);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(status->signal, GetParam().signal);
  EXPECT_TRUE(TerminalRestored(t));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignalTest,
    testing::Values(EndingSignal{"Pipe", SIGPIPE}, EndingSignal{"Usr1", SIGUSR1},
                    EndingSignal{"Usr2", SIGUSR2}, EndingSignal{"Alrm", SIGALRM},
                    EndingSignal{"Vtalrm", SIGVTALRM}, EndingSignal{"Prof", SIGPROF},
                    EndingSignal{"Xcpu", SIGXCPU}, EndingSignal{"Trap", SIGTRAP},
                    EndingSignal{"Sys", SIGSYS}, EndingSignal{"Quit", SIGQUIT}),
    [](const testing::TestParamInfo<EndingSignal>& info) { return info.param.name; });

// A terminal that takes no more output (a paused pane, a frozen link) leaves the program blocked
// in a write; SIGTERM still ends it at once, with the terminal settings put back.
TEST(StuckTerminalTest, SigtermEndsTheProgramWithinASecond) {
  PtyTerminal t(OkapiOptions(25, 80, TerminalReplies::kDeviceAttributes));
  ASSERT_TRUE(WaitForStartScreen(t));
  t.PauseOutput();
  // Opening and closing the pull-down repaints more than the paused terminal takes.
  for (int i = 0; i < 4; ++i) t.SendKey(Key::kEscape);
  t.Drain(200ms);
  ASSERT_TRUE(t.Running());
  const auto start = std::chrono::steady_clock::now();
  t.Signal(SIGTERM);
  std::optional<ExitStatus> status = t.WaitExit(1s);
  const auto took = std::chrono::steady_clock::now() - start;
  t.ResumeOutput();
  ASSERT_TRUE(status.has_value()) << "SIGTERM did not end the program within a second";
  EXPECT_EQ(status->signal, SIGTERM);
  RecordProperty("sigterm_ms", static_cast<int>(std::chrono::ceil<Millis>(took).count()));
  const termios now = t.SlaveTermios();
  EXPECT_EQ(now.c_lflag, t.InitialTermios().c_lflag);
  EXPECT_EQ(now.c_iflag, t.InitialTermios().c_iflag);
}

PtyOptions JobOptions() {
  PtyOptions options = OkapiOptions(25, 80, TerminalReplies::kDeviceAttributes);
  options.job_control = true;
  return options;
}

TEST(SuspendTest, StopRestoresTheTerminalAndContinueTakesItBackRepainted) {
  PtyTerminal t(JobOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));

  t.Signal(SIGTSTP);
  ASSERT_TRUE(t.WaitFor([](const PtyTerminal& p) { return p.Stopped(); }, kStepTimeout));
  t.Drain(50ms);
  EXPECT_TRUE(TerminalRestored(t)) << "while stopped";

  // Meanwhile the shell has used the terminal.
  t.ClearScreen();
  const size_t before_continue = t.RawOutput().size();
  t.Signal(SIGCONT);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  EXPECT_TRUE(StartScreenShown(t)) << t.ScreenDump();
  const std::string resumed = t.RawOutput().substr(before_continue);
  EXPECT_EQ(PrivateMode(resumed, 1049), true);
  EXPECT_EQ(PrivateMode(resumed, 1006), true);
  EXPECT_EQ(PrivateMode(resumed, 2004), true);
  const termios raw = t.SlaveTermios();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);

  // It carries on as before and still ends cleanly.
  t.SendKey(Key::kEnter);
  std::optional<ExitStatus> status = t.WaitExit(kStepTimeout);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited && status->code == 0);
  EXPECT_TRUE(TerminalRestored(t));
}

TEST(SuspendTest, CtrlZTypedIsAKey) {
  PtyTerminal t(JobOptions());
  ASSERT_TRUE(WaitForStartScreen(t));
  t.Send("\x1a");
  t.SendKey(Key::kEscape);
  ASSERT_TRUE(WaitForHighlight(t, kQuitMenu, 1));
  EXPECT_FALSE(t.Stopped());
  EXPECT_EQ(t.RawOutput().find("\x1b[?1049l"), std::string::npos);
}

}  // namespace
}  // namespace okapi::e2e
