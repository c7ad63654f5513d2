// What a user sees of okapi: its colours, the menu bar and pull-down geometry, and checks that
// read the terminal cell by cell. Shared by the end-to-end tests and the measurements.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/pty_terminal.h"

namespace okapi::e2e {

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

// An Equipment report: its entry in the Equipment pull-down, a label that only it has, and the
// row whose value is written last.
struct Report {
  const char* name;
  int entry;
  const char* label;
  int label_row;
  int last_row;
};

extern const Report kMemoryReport;
extern const Report kDriveReport;
extern const Report kPortsReport;

// The report is fully drawn: its frame corners, its label, and a value in its last row, with no
// pull-down over it.
bool ReportShown(const PtyTerminal& t, const Report& report);

// The window is too small and the program shows its request to enlarge it instead of the menu
// screen.
bool EnlargeRequestShown(const PtyTerminal& t);

// Every cell of the screen, row by row.
std::vector<Cell> Snapshot(const PtyTerminal& t);
// The cells that differ between two snapshots of an 80-column screen, leaving out the clock
// (row 25, columns 24 to 44), which moves on by itself.
std::vector<std::string> ChangedCells(const std::vector<Cell>& before,
                                      const std::vector<Cell>& after, int cols);

}  // namespace okapi::e2e
