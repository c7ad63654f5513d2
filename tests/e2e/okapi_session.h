// What the end-to-end tests know about okapi's screen: its colours, the menu bar and pull-down
// geometry, and checks that read the terminal the way a user would.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/pty_terminal.h"

namespace okapi::e2e {

using namespace std::chrono_literals;

// Deadlines: generous enough for a sanitizer build on a loaded machine, short enough that a
// program that never draws fails within seconds.
constexpr Millis kStartTimeout = 10s;
constexpr Millis kStepTimeout = 5s;

// PC colours.
enum PcColour {
  kBlack = 0,
  kBlue = 1,
  kCyan = 3,
  kRed = 4,
  kLightGrey = 7,
  kDarkGrey = 8,
  kYellow = 14,
  kWhite = 15,
};

PtyOptions OkapiOptions(int rows = 25, int cols = 80,
                        TerminalReplies replies = TerminalReplies::kNone);

// A menu of the main menu bar and the pull-down it opens.
struct Menu {
  const char* title;
  int bar_col;  // first column of the title on the bar
  std::vector<std::string> entries;

  int Count() const { return static_cast<int>(entries.size()); }
  int Width() const;
  int ZoneLeft() const { return bar_col - 1; }
  int ZoneRight() const;
  // Highlight columns of an entry; the frame is one column further out on each side.
  int Left() const { return bar_col - 1; }
  int Right() const { return Left() + Width() + 1; }
  int EntryRow(int entry) const { return entry + 2; }
  int BottomRow() const { return Count() + 3; }
};

extern const Menu kEquipmentMenu;
extern const Menu kFilesMenu;
extern const Menu kQuitMenu;

// The start-up screen is up: title on the bottom line and the menu bar.
bool StartScreenShown(const PtyTerminal& t);
// The pull-down of `menu` is drawn: frame corners and entry texts.
bool PullDownShown(const PtyTerminal& t, const Menu& menu);
bool EntryHighlighted(const PtyTerminal& t, const Menu& menu, int entry);
// The title's zone in bright white on cyan; its hot-key letter may be painted (bar-select mode),
// and `pointer_col` names a cell of row 1 under the mouse pointer, when there is one.
bool TitleHighlighted(const PtyTerminal& t, const Menu& menu, int pointer_col = 0);

testing::AssertionResult WaitForStartScreen(PtyTerminal& t, Millis timeout = kStartTimeout);
testing::AssertionResult WaitForPullDown(PtyTerminal& t, const Menu& menu,
                                         Millis timeout = kStepTimeout);
testing::AssertionResult WaitForHighlight(PtyTerminal& t, const Menu& menu, int entry,
                                          Millis timeout = kStepTimeout);
// Waits until the pull-down of `menu` is closed and the start-up screen shows again.
testing::AssertionResult WaitForClosed(PtyTerminal& t, const Menu& menu,
                                       Millis timeout = kStepTimeout);

// Every cell of the screen, row by row.
std::vector<Cell> Snapshot(const PtyTerminal& t);
// The cells that differ between two snapshots of an 80-column screen, leaving out the clock
// (row 25, columns 24 to 44), which moves on by itself.
std::vector<std::string> ChangedCells(const std::vector<Cell>& before,
                                      const std::vector<Cell>& after, int cols);

// The program ended and left the terminal as it found it: no private mode or kitty keyboard
// flags left changed, and the terminal settings (canonical input, echo, ...) as before the start.
testing::AssertionResult TerminalRestored(const PtyTerminal& t);

}  // namespace okapi::e2e
