// Starting okapi for a test and waiting for what a user would see, with the screen in the
// failure message.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "tests/e2e/okapi_screen.h"
#include "tests/e2e/pty_terminal.h"

namespace okapi::e2e {

using namespace std::chrono_literals;

// Deadlines: generous enough for a sanitizer build on a loaded machine, short enough that a
// program that never draws fails within seconds.
constexpr Millis kStartTimeout = 10s;
constexpr Millis kStepTimeout = 5s;

PtyOptions OkapiOptions(int rows = 25, int cols = 80,
                        TerminalReplies replies = TerminalReplies::kNone);

testing::AssertionResult WaitForStartScreen(PtyTerminal& t, Millis timeout = kStartTimeout);
testing::AssertionResult WaitForPullDown(PtyTerminal& t, const Menu& menu,
                                         Millis timeout = kStepTimeout);
testing::AssertionResult WaitForHighlight(PtyTerminal& t, const Menu& menu, int entry,
                                          Millis timeout = kStepTimeout);
// Waits until the pull-down of `menu` is closed and the start-up screen shows again.
testing::AssertionResult WaitForClosed(PtyTerminal& t, const Menu& menu,
                                       Millis timeout = kStepTimeout);

// Whether `condition` holds within kStepTimeout (a file the program writes, a state it reaches
// outside the screen), asked every 10 ms.
bool Eventually(const std::function<bool()>& condition);

// The program ended and left the terminal as it found it: no private mode or kitty keyboard
// flags left changed, and the terminal settings (canonical input, echo, ...) as before the start.
testing::AssertionResult TerminalRestored(const PtyTerminal& t);

}  // namespace okapi::e2e
