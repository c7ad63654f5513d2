/*
 * Builds PtyOptions that launch the okapi binary, and wraps PtyTerminal::WaitFor around the screen
 * predicates so that a timeout becomes a gtest assertion failure carrying a screen dump.
 * TerminalRestored checks what a finished run leaves behind. It combines the private modes and
 * kitty flags read back from the raw output with the pseudo-terminal's settings, compared against
 * those taken before the program started.
 */
#include "tests/e2e/okapi_session.h"

#include <cstring>
#include <thread>

namespace okapi::e2e {

PtyOptions OkapiOptions(int rows, int cols, TerminalReplies replies) {
  PtyOptions options;
  options.argv = {OKAPI_BINARY};
  options.rows = rows;
  options.cols = cols;
  options.replies = replies;
  return options;
}

// Unlike PtyTerminal::WaitFor, this reads no program output while polling, so screen-based
// conditions never change here. The condition is asked once more after the deadline, so a state
// reached during the final 10 ms sleep still counts.
bool Eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

testing::AssertionResult WaitForStartScreen(PtyTerminal& t, Millis timeout) {
  if (t.WaitFor(StartScreenShown, timeout)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no start-up screen; screen:\n" << t.ScreenDump();
}

testing::AssertionResult WaitForPullDown(PtyTerminal& t, const Menu& menu, Millis timeout) {
  // The lambda holds `menu` by reference, which is safe because WaitFor returns before this
  // function does.
  if (t.WaitFor([&](const PtyTerminal& p) { return PullDownShown(p, menu); }, timeout)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "no " << menu.title << " pull-down; screen:\n"
                                     << t.ScreenDump();
}

testing::AssertionResult WaitForHighlight(PtyTerminal& t, const Menu& menu, int entry,
                                          Millis timeout) {
  auto shown = [&](const PtyTerminal& p) {
    return PullDownShown(p, menu) && EntryHighlighted(p, menu, entry);
  };
  if (t.WaitFor(shown, timeout)) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << menu.title << " entry " << entry << " not highlighted; screen:\n"
         << t.ScreenDump();
}

testing::AssertionResult WaitForClosed(PtyTerminal& t, const Menu& menu, Millis timeout) {
  auto closed = [&](const PtyTerminal& p) {
    // A blank row 2 means no frame of any pull-down is left, since every frame's top edge is drawn
    // on row 2.
    return !PullDownShown(p, menu) && !TitleHighlighted(p, menu) && StartScreenShown(p) &&
           p.RowText(2).find_first_not_of(' ') == std::string::npos;
  };
  if (t.WaitFor(closed, timeout)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << menu.title << " pull-down not closed; screen:\n"
                                     << t.ScreenDump();
}

testing::AssertionResult TerminalRestored(const PtyTerminal& t) {
  std::string problems;
  // Each private mode or kitty push left changed becomes one entry, and all problems are joined
  // into one message rather than stopping at the first.
  for (const std::string& left : UnrestoredTerminalState(t.RawOutput())) problems += left + "; ";
  const termios now = t.SlaveTermios();
  const termios& was = t.InitialTermios();
  // Canonical input and echo must both be on, whatever they were at the start.
  if ((now.c_lflag & (ICANON | ECHO)) != (ICANON | ECHO)) problems += "ICANON or ECHO off; ";
  // Every flag word and every control character must match the settings read in the PtyTerminal
  // constructor, before the fork.
  if (now.c_iflag != was.c_iflag || now.c_oflag != was.c_oflag || now.c_cflag != was.c_cflag ||
      now.c_lflag != was.c_lflag || std::memcmp(now.c_cc, was.c_cc, sizeof now.c_cc) != 0) {
    problems += "terminal settings differ from those at the start; ";
  }
  if (problems.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << problems;
}

}  // namespace okapi::e2e
