/*
 * Defines the three menus of the bar, the three Equipment reports, and predicates that recognise a
 * screen state by reading a PtyTerminal's cells at fixed 1-based rows and columns. The waiting
 * helpers in okapi_session call these predicates over and over until they hold. Snapshot and
 * ChangedCells compare the whole screen before and after a step. Pull-down geometry derives only
 * from a menu's bar column and its longest entry.
 */
#include "tests/e2e/okapi_screen.h"

#include <algorithm>
#include <cstring>

namespace okapi::e2e {

// The longest entry in bytes, which equals its cell count only while entries are ASCII, as all
// three menus here are; for Files this is "Edit AUTOEXEC.BAT", 17.
int Menu::Width() const {
  size_t width = 0;
  for (const std::string& entry : entries) width = std::max(width, entry.size());
  return static_cast<int>(width);
}

// One past the title's last letter. For Equipment, 4 + 9 = 13, so with ZoneLeft at 3 the zone
// spans columns 3 to 13, one blank on each side of the title.
int Menu::ZoneRight() const {
  return bar_col + static_cast<int>(std::strlen(title));
}

// Worked geometry for Quit: Width 3, Left 61, Right 65, frame at columns 60 and 66, entries on
// rows 3 and 4, bottom frame on row 5.
const Menu kEquipmentMenu{"Equipment", 4, {"Memory", "CPU", "Printers"}};
const Menu kFilesMenu{"Files", 35, {"Edit AUTOEXEC.BAT", "Edit CONFIG.SYS", "View COMSPEC"}};
const Menu kQuitMenu{"Quit", 62, {"DOS", "No"}};

const Report kMemoryReport{"Memory", 1, "XMS Version", 16, 16};
const Report kDriveReport{"CPU (drives)", 2, "Logged Disk Drive Type", 23, 23};
const Report kPortsReport{"Printers", 3, "Parallel Port #3", 21, 21};

// Needs the two outer frame corners, the report's own label at column 3 of its label row, a
// non-blank cell at column 28 of its last row, and no Equipment pull-down. A report still being
// drawn, or still covered by the pull-down that opened it, therefore does not count.
bool ReportShown(const PtyTerminal& t, const Report& report) {
  const std::string label = report.label;
  return t.CellText(2, 1, 1) == "\u2554" && t.CellText(24, 80, 1) == "\u255d" &&
         t.CellText(report.label_row, 3, static_cast<int>(label.size())) == label &&
         t.CellText(report.last_row, 28, 1) != " " && !PullDownShown(t, kEquipmentMenu);
}

bool StartScreenShown(const PtyTerminal& t) {
  return t.CellText(1, 4, 9) == "Equipment" && t.CellText(25, 2, 17) == "Okapi Version 5.0";
}

// Checks the four corners one column outside the highlight columns, then each entry's text
// starting one column inside Left. Colours are not read, so a drawn pull-down passes whichever
// entry is highlighted.
bool PullDownShown(const PtyTerminal& t, const Menu& menu) {
  const int left = menu.Left() - 1;
  const int right = menu.Right() + 1;
  if (t.CellText(2, left, 1) != "\u250C" || t.CellText(2, right, 1) != "\u2510" ||
      t.CellText(menu.BottomRow(), left, 1) != "\u2514" ||
      t.CellText(menu.BottomRow(), right, 1) != "\u2518") {
    return false;
  }
  for (int k = 1; k <= menu.Count(); ++k) {
    const std::string& entry = menu.entries[k - 1];
    if (t.CellText(menu.EntryRow(k), menu.Left() + 1, static_cast<int>(entry.size())) != entry) {
      return false;
    }
  }
  return true;
}

// Reads only the two outermost highlight columns, the padding on either side of the entry text:
// cyan behind both, and white text at the right end.
bool EntryHighlighted(const PtyTerminal& t, const Menu& menu, int entry) {
  const int row = menu.EntryRow(entry);
  return t.Background(row, menu.Left()) == kCyan && t.Background(row, menu.Right()) == kCyan &&
         t.Foreground(row, menu.Right()) == kWhite;
}

// Every zone column must be bright white on cyan except bar_col, the hot-key letter that
// bar-select mode paints differently, and pointer_col. With the default 0, no zone column is
// skipped for a pointer.
bool TitleHighlighted(const PtyTerminal& t, const Menu& menu, int pointer_col) {
  for (int col = menu.ZoneLeft(); col <= menu.ZoneRight(); ++col) {
    if (col == menu.bar_col || col == pointer_col) continue;
    if (!t.SpanHasColours(1, col, 1, kWhite, kCyan)) return false;
  }
  return true;
}

// True when some row holds text but neither the bar's first title nor the bottom-line title is
// where the start screen puts them.
bool EnlargeRequestShown(const PtyTerminal& t) {
  bool text = false;
  for (int row = 1; row <= t.Rows(); ++row) {
    text = text || t.RowText(row).find_first_not_of(' ') != std::string::npos;
  }
  return text && t.CellText(1, 4, 9) != "Equipment" &&
         t.CellText(t.Rows(), 2, 17) != "Okapi Version 5.0";
}

std::vector<Cell> Snapshot(const PtyTerminal& t) {
  std::vector<Cell> cells;
  for (int row = 1; row <= t.Rows(); ++row) {
    for (int col = 1; col <= t.Cols(); ++col) cells.push_back(t.CellAt(row, col));
  }
  return cells;
}

std::vector<std::string> ChangedCells(const std::vector<Cell>& before,
                                      const std::vector<Cell>& after, int cols) {
  std::vector<std::string> changed;
  for (size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
    // The flat index gives row and column: with 80 columns, index 81 is row 2, column 2.
    const int row = static_cast<int>(i) / cols + 1;
    const int col = static_cast<int>(i) % cols + 1;
    // The clock columns are skipped on row 25 whatever the screen size is.
    if (row == 25 && col >= 24 && col <= 44) continue;
    if (!(before[i] == after[i])) {
      changed.push_back("(" + std::to_string(row) + "," + std::to_string(col) + ") colours " +
                        std::to_string(before[i].fg) + "/" + std::to_string(before[i].bg) + " -> " +
                        std::to_string(after[i].fg) + "/" + std::to_string(after[i].bg) +
                        (before[i].chars == after[i].chars ? "" : ", text changed"));
    }
  }
  // Only the common prefix is compared, and a size difference adds one entry at the end.
  if (before.size() != after.size()) changed.push_back("screen size changed");
  return changed;
}

}  // namespace okapi::e2e
