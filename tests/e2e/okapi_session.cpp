#include "tests/e2e/okapi_session.h"

#include <algorithm>
#include <cstring>

namespace okapi::e2e {

PtyOptions OkapiOptions(int rows, int cols, TerminalReplies replies) {
  PtyOptions options;
  options.argv = {OKAPI_BINARY};
  options.rows = rows;
  options.cols = cols;
  options.replies = replies;
  return options;
}

int Menu::Width() const {
  size_t width = 0;
  for (const std::string& entry : entries) width = std::max(width, entry.size());
  return static_cast<int>(width);
}

int Menu::ZoneRight() const {
  return bar_col + static_cast<int>(std::strlen(title));
}

const Menu kEquipmentMenu{"Equipment", 4, {"Memory", "CPU", "Printers"}};
const Menu kFilesMenu{"Files", 35, {"Edit AUTOEXEC.BAT", "Edit CONFIG.SYS", "View COMSPEC"}};
const Menu kQuitMenu{"Quit", 62, {"DOS", "No"}};

bool StartScreenShown(const PtyTerminal& t) {
  return t.CellText(1, 4, 9) == "Equipment" && t.CellText(25, 2, 17) == "Okapi Version 5.0";
}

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

bool EntryHighlighted(const PtyTerminal& t, const Menu& menu, int entry) {
  const int row = menu.EntryRow(entry);
  return t.Background(row, menu.Left()) == kCyan && t.Background(row, menu.Right()) == kCyan &&
         t.Foreground(row, menu.Right()) == kWhite;
}

bool TitleHighlighted(const PtyTerminal& t, const Menu& menu, int pointer_col) {
  for (int col = menu.ZoneLeft(); col <= menu.ZoneRight(); ++col) {
    if (col == menu.bar_col || col == pointer_col) continue;
    if (!t.SpanHasColours(1, col, 1, kWhite, kCyan)) return false;
  }
  return true;
}

testing::AssertionResult WaitForStartScreen(PtyTerminal& t, Millis timeout) {
  if (t.WaitFor(StartScreenShown, timeout)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "no start-up screen; screen:\n" << t.ScreenDump();
}

testing::AssertionResult WaitForPullDown(PtyTerminal& t, const Menu& menu, Millis timeout) {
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
    return !PullDownShown(p, menu) && !TitleHighlighted(p, menu) && StartScreenShown(p) &&
           p.RowText(2).find_first_not_of(' ') == std::string::npos;
  };
  if (t.WaitFor(closed, timeout)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << menu.title << " pull-down not closed; screen:\n"
                                     << t.ScreenDump();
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
    const int row = static_cast<int>(i) / cols + 1;
    const int col = static_cast<int>(i) % cols + 1;
    if (row == 25 && col >= 24 && col <= 44) continue;
    if (!(before[i] == after[i])) {
      changed.push_back("(" + std::to_string(row) + "," + std::to_string(col) + ") colours " +
                        std::to_string(before[i].fg) + "/" + std::to_string(before[i].bg) + " -> " +
                        std::to_string(after[i].fg) + "/" + std::to_string(after[i].bg) +
                        (before[i].chars == after[i].chars ? "" : ", text changed"));
    }
  }
  if (before.size() != after.size()) changed.push_back("screen size changed");
  return changed;
}

testing::AssertionResult TerminalRestored(const PtyTerminal& t) {
  std::string problems;
  for (const std::string& left : UnrestoredTerminalState(t.RawOutput())) problems += left + "; ";
  const termios now = t.SlaveTermios();
  const termios& was = t.InitialTermios();
  if ((now.c_lflag & (ICANON | ECHO)) != (ICANON | ECHO)) problems += "ICANON or ECHO off; ";
  if (now.c_iflag != was.c_iflag || now.c_oflag != was.c_oflag || now.c_cflag != was.c_cflag ||
      now.c_lflag != was.c_lflag || std::memcmp(now.c_cc, was.c_cc, sizeof now.c_cc) != 0) {
    problems += "terminal settings differ from those at the start; ";
  }
  if (problems.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << problems;
}

}  // namespace okapi::e2e
