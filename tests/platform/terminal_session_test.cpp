#include "platform/host/terminal_session.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/host/terminal_traits.h"
#include "pty_pair.h"
#include "terminal_session_child.h"
#include "tests/support/case_table.h"
#include "tests/support/child_wait.h"

namespace okapi::platform::host {
namespace {

using test_support::EachCase;
using testing::PtyPair;
using testing::Replies;

constexpr std::string_view kRestoreParts[] = {"\x1b[?1000l",      "\x1b[?1006l", "\x1b[0 q",
                                              "\x1b[0m",          "\x1b[?25h",   "\x1b[?2004l",
                                              "\x1b[?1036;1039r", "\x1b[?1049l"};

using testing::kXtermKeypad;

termios Settings(int fd) {
  termios mode{};
  tcgetattr(fd, &mode);
  return mode;
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// Runs the session child program on the pseudo-terminal and ends it as `how` and `number` say
// (see terminal_session_child.cpp); returns its wait status, or nothing when it did not end in
// time. Everything the forked copy needs is made before the fork: it only execs.
std::optional<int> RunChild(PtyPair& pty, const char* how, int number) {
  const std::string fd = std::to_string(pty.slave());
  const std::string number_text = std::to_string(number);
  char* const argv[] = {const_cast<char*>(TERMINAL_SESSION_CHILD), const_cast<char*>(fd.c_str()),
                        const_cast<char*>(how), const_cast<char*>(number_text.c_str()), nullptr};
  char** const envp = environ;
  const pid_t pid = fork();
  if (pid == 0) {
    execve(argv[0], argv, envp);
    _exit(127);
  }
  return test_support::WaitForChild(pid, std::chrono::seconds(10));
}

// What the child left behind: the restore string after its kitty push, and the settings.
void ExpectRestored(PtyPair& pty, const termios& before) {
  const size_t push = pty.WaitForOutput("\x1b[>11u");
  ASSERT_NE(push, std::string::npos);
  const size_t leave = pty.WaitForOutput("\x1b[?1049l", push);
  ASSERT_NE(leave, std::string::npos);
  ASSERT_NE(pty.WaitForOutput("\x1b[?25h", leave), std::string::npos);
  const std::string restore = pty.Output().substr(push);
  EXPECT_NE(restore.find("\x1b[<u"), std::string::npos);
  EXPECT_LT(restore.find("\x1b[<u"), restore.find("\x1b[?1049l"));  // popped on its own screen
  // Colours, shape and visibility are set once back on the main screen, whatever it restored.
  for (std::string_view reset : {"\x1b[0m", "\x1b[0 q", "\x1b[?25h"}) {
    EXPECT_GT(restore.rfind(reset), restore.find("\x1b[?1049l")) << reset.substr(1);
  }
  for (std::string_view part : kRestoreParts) {
    EXPECT_NE(restore.find(part), std::string::npos) << part.substr(1);
  }
  EXPECT_NE(restore.find(kXtermKeypad.off), std::string::npos) << "keypad-transmit left on";
  // Cleared and homed on the alternate screen, for a terminal that ignores it.
  const size_t clear = restore.find("\x1b[2J\x1b[H");
  ASSERT_NE(clear, std::string::npos);
  EXPECT_LT(clear, restore.find("\x1b[?1049l"));
  EXPECT_TRUE(SameSettings(Settings(pty.slave()), before));
}

TEST(TerminalSessionTest, SignalsThatEndTheProcessRestoreTheTerminalFirst) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                  SIGPROF, SIGXCPU, SIGXFSZ, SIGTRAP, SIGSYS}) {
    SCOPED_TRACE(strsignal(sig));
    PtyPair pty(Replies::kNone);
    const termios before = Settings(pty.slave());
    const std::optional<int> status = RunChild(pty, "signal", sig);
    ASSERT_TRUE(status) << "the session child did not end within 10 s";
    // The parent sees the signal, not an exit code.
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(WTERMSIG(*status), sig);
    ExpectRestored(pty, before);
  }
}

// A terminal that takes no output (stopped, as a paused pane is) cannot hold the process: the
// restore gives up on the bytes after its time limit, the settings go back all the same. (How
// soon it ends is measured by bench/okapi_measure; the deadline here only ends a hang.)
TEST(TerminalSessionTest, ASignalEndsTheProcessWhenTheTerminalTakesNoOutput) {
  PtyPair pty(Replies::kNone);
  const termios before = Settings(pty.slave());
  const std::optional<int> status = RunChild(pty, "stalled", SIGTERM);
  tcflow(pty.slave(), TCOON);
  ASSERT_TRUE(status) << "the session child with its output stopped did not end within 10 s";
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
  EXPECT_TRUE(SameSettings(Settings(pty.slave()), before));
}

TEST(TerminalSessionTest, ExitWithoutRestoreStillRestores) {
  PtyPair pty(Replies::kNone);
  const termios before = Settings(pty.slave());
  const std::optional<int> status = RunChild(pty, "exit", 3);
  ASSERT_TRUE(status) << "the session child did not end within 10 s";
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 3);
  ExpectRestored(pty, before);
}

TEST(TerminalSessionTest, RestoreIsDoneOnceAndSessionsCanFollowEachOther) {
  PtyPair pty(Replies::kNone);
  const termios before = Settings(pty.slave());
  for (int run = 0; run < 2; ++run) {
    TerminalSession session(pty.slave(), pty.slave());
    session.Start(false);
    EXPECT_FALSE(SameSettings(Settings(pty.slave()), before));
    session.Restore();
    EXPECT_TRUE(SameSettings(Settings(pty.slave()), before));
    session.Restore();
  }
  // Both sessions' output arrives before it is counted.
  const size_t first_leave = pty.WaitForOutput("\x1b[?1049l");
  ASSERT_NE(first_leave, std::string::npos);
  ASSERT_NE(pty.WaitForOutput("\x1b[?1049l", first_leave + 1), std::string::npos);
  const std::string output = pty.Output();
  size_t leaves = 0;
  for (size_t at = output.find("\x1b[?1049l"); at != std::string::npos;
       at = output.find("\x1b[?1049l", at + 1)) {
    ++leaves;
  }
  EXPECT_EQ(leaves, 2u);
  EXPECT_EQ(output.find("\x1b[<u"), std::string::npos);  // never pushed, never popped
  EXPECT_EQ(output.find("\x1b[?1000h"), std::string::npos);
}

// Keypad-transmit mode is on from the start and again after a resume, and off at the end; strings
// too long to be meant are not sent at all.
TEST(TerminalSessionTest, KeypadTransmitIsOnWhileTheSessionRuns) {
  PtyPair pty(Replies::kNone);
  {
    TerminalSession session(pty.slave(), pty.slave());
    session.Start(false, kXtermKeypad);
    session.Resume();
    session.Restore();
  }
  const std::string off(kXtermKeypad.off);
  ASSERT_NE(pty.WaitForOutput("\x1b[?1049l"), std::string::npos);
  const std::string output = pty.Output();
  const size_t first = output.find(kXtermKeypad.on);
  ASSERT_NE(first, std::string::npos);
  const size_t second = output.find(kXtermKeypad.on, first + 1);
  ASSERT_NE(second, std::string::npos);
  EXPECT_GT(output.find(off), second);
  EXPECT_LT(output.find(off), output.find("\x1b[?1049l"));

  PtyPair long_strings(Replies::kNone);
  const std::string overlong(TerminalSession::kMaxKeypadString + 1, 'k');
  {
    TerminalSession session(long_strings.slave(), long_strings.slave());
    session.Start(false, {"\x1b=" + overlong, "\x1b>"});
    session.Restore();
  }
  ASSERT_NE(long_strings.WaitForOutput("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(long_strings.Output().find("\x1b="), std::string::npos);
  EXPECT_EQ(long_strings.Output().find("\x1b>"), std::string::npos);
}

TEST(TerminalSessionTest, TypedAheadInputIsKept) {
  PtyPair pty(Replies::kNone);
  termios raw = Settings(pty.slave());
  cfmakeraw(&raw);
  tcsetattr(pty.slave(), TCSANOW, &raw);
  pty.Send("early");
  // Typed before the start: the bytes are waiting in the terminal's input queue.
  int queued = 0;
  for (int waited_ms = 0; queued < 5 && waited_ms < 10000; ++waited_ms) {
    ASSERT_EQ(ioctl(pty.slave(), FIONREAD, &queued), 0);
    if (queued < 5) usleep(1000);
  }
  ASSERT_EQ(queued, 5);
  TerminalSession session(pty.slave(), pty.slave());
  session.Start(false);
  std::string input;
  EXPECT_TRUE(session.ReadAvailable(input));
  EXPECT_EQ(input, "early");
}

TEST(TerminalSessionTest, OnlyTerminalsThatPlaceTheCursorWillDo) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  PtyPair pty(Replies::kNone);
  const char* term = "xterm";
  const EnvironmentLookup env = [&](const char* name) {
    return std::string_view(name) == "TERM" ? term : nullptr;
  };
  EXPECT_EQ(CheckTerminals(pty.slave(), pty.slave(), env), std::nullopt);
  EXPECT_EQ(CheckTerminals(pipe_fds[0], pty.slave(), env), "standard input is not a terminal");
  EXPECT_EQ(CheckTerminals(pty.slave(), pipe_fds[1], env), "standard output is not a terminal");
  term = "dumb";
  EXPECT_EQ(CheckTerminals(pty.slave(), pty.slave(), env),
            "the terminal (TERM=dumb) cannot place the cursor");
  term = nullptr;
  EXPECT_EQ(CheckTerminals(pty.slave(), pty.slave(), env), std::nullopt);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST(TerminalSessionTest, EnvironmentTellsColoursMouseAndErasing) {
  struct Case {
    std::map<std::string, std::string> environment;
    bool colour, mouse, erase;
  } cases[] = {
      {{{"TERM", "xterm-256color"}}, true, true, true},
      {{{"TERM", "xterm"}, {"NO_COLOR", "1"}}, false, true, true},
      {{{"TERM", "xterm"}, {"NO_COLOR", ""}}, true, true, true},
      {{{"TERM", "dumb"}}, false, false, true},
      {{{"TERM", ""}}, true, false, true},
      {{}, true, false, true},
      {{{"TERM", "screen.xterm-256color"}, {"STY", "123.pts-0"}}, true, true, false},
      {{{"TERM", "screen-256color"}, {"TMUX", "/tmp/tmux"}}, true, true, true},
      {{{"TERM", "xterm-mono"}}, false, true, true},
      {{{"TERM", "vt220"}}, false, true, true},
      {{{"TERM", "xterm-m"}}, false, true, true},
      {{{"TERM", "vte-256color"}}, true, true, true},
  };
  for (const Case& c : EachCase(cases, &Case::environment)) {
    const TerminalTraits traits = ReadTerminalTraits([&](const char* name) -> const char* {
      auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(traits.colour, c.colour);
    EXPECT_EQ(traits.mouse, c.mouse);
    EXPECT_EQ(traits.erase_blanks, c.erase);
  }
}

// A window change or a continue that came before a wait and was not taken yet ends the wait at
// once, however long it was to be, instead of being left for the next input.
TEST(TerminalSessionTest, NewsNotYetTakenEndAWaitAtOnce) {
  PtyPair pty(Replies::kNone);
  TerminalSession session(pty.slave(), pty.slave());
  session.Start(false);
  session.TakeResized();
  session.TakeContinued();
  for (const int sig : {SIGWINCH, SIGCONT}) {
    raise(sig);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(session.WaitForInput(10000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << sigabbrev_np(sig) << " did not end the wait";
    EXPECT_TRUE(sig == SIGWINCH ? session.TakeResized() : session.TakeContinued());
  }
  // With nothing new the wait runs to its time-out.
  EXPECT_TRUE(session.WaitForInput(20));
}

TEST(TerminalSessionTest, SizeComesFromTheTerminal) {
  PtyPair pty(Replies::kNone, 30, 100);
  TerminalSession session(pty.slave(), pty.slave());
  const TerminalSize size = session.Size();
  EXPECT_EQ(size.rows, 30);
  EXPECT_EQ(size.columns, 100);
  EXPECT_TRUE(TerminalSession::LargeEnough({25, 80}));
  EXPECT_FALSE(TerminalSession::LargeEnough({24, 120}));
  EXPECT_FALSE(TerminalSession::LargeEnough({50, 79}));
  EXPECT_TRUE(TerminalSession::LargeEnough({0, 0}));  // a terminal that does not say
}

}  // namespace
}  // namespace okapi::platform::host
