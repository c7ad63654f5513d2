#include "editor/cursor_movement.h"

#include <algorithm>

namespace okapi::editor {

namespace {
int16_t I16(int value) {
  return static_cast<int16_t>(value);
}
int LastWindowColumn(const EditParams& p) {
  return p.FirstCol + p.Width - 1;
}
int LastWindowLine(const EditParams& p) {
  return p.TopLine + p.Rows - 1;
}
}  // namespace

void EnsureCursorVisible(Editor& ed) {
  auto& p = ed.p;
  if (p.CurCol >= p.FirstCol + p.Width) {
    p.FirstCol = I16(p.CurCol - p.Width + 1);
    ed.s.RedrawAll = true;
  } else if (p.CurCol < p.FirstCol) {
    p.FirstCol = I16(std::max(1, p.CurCol - p.Width + 1));
    ed.s.RedrawAll = true;
  }
  if (p.CurLine >= p.TopLine + p.Rows) {
    p.TopLine = I16(p.CurLine - p.Rows + 1);
    ed.s.RedrawAll = true;
  } else if (p.CurLine < p.TopLine) {
    p.TopLine = p.CurLine;
    ed.s.RedrawAll = true;
  }
}

void LineUp(Editor& ed) {
  auto& p = ed.p;
  p.CurLine = std::max<int16_t>(p.CurLine, 1);
  const int d = p.TopLine - p.CurLine;
  if (d > 0) {
    p.TopLine = p.CurLine;
    ed.s.work.scroll_rows = I16(ed.s.work.scroll_rows - d);
  }
}

void LineDown(Editor& ed) {
  auto& p = ed.p;
  p.CurLine = std::min(p.CurLine, ed.s.ArrayTop);
  const int d = p.CurLine - LastWindowLine(p);
  if (d > 0) {
    p.TopLine = I16(p.TopLine + d);
    ed.s.work.scroll_rows = I16(ed.s.work.scroll_rows + d);
  }
}

void ColumnLeft(Editor& ed) {
  auto& p = ed.p;
  p.CurCol = std::max<int16_t>(p.CurCol, 1);
  const int d = p.FirstCol - p.CurCol;
  if (d > 0) {
    p.FirstCol = I16(p.FirstCol - d);
    ed.s.work.scroll_columns = I16(ed.s.work.scroll_columns - d);
  }
}

void ColumnRight(Editor& ed) {
  auto& p = ed.p;
  p.CurCol = std::min<int16_t>(p.CurCol, kRightArrowLimit);
  const int d = p.CurCol - LastWindowColumn(p);
  if (d > 0) {
    p.FirstCol = I16(p.FirstCol + d);
    ed.s.work.scroll_columns = I16(ed.s.work.scroll_columns + d);
  }
}

void CursorUp(Editor& ed, int steps) {
  ed.p.CurLine = I16(ed.p.CurLine - steps);
  LineUp(ed);
}

void CursorDown(Editor& ed, int steps) {
  ed.p.CurLine = I16(std::min(ed.p.CurLine + steps, static_cast<int>(ed.s.ArrayTop)));
  LineDown(ed);
}

void CursorLeft(Editor& ed, int steps) {
  if (ed.p.CurCol <= 1) return;
  ed.p.CurCol = I16(ed.p.CurCol - steps);
  ColumnLeft(ed);
}

void CursorRight(Editor& ed, int steps) {
  if (ed.p.CurCol >= kMaxLineLength) return;
  ed.p.CurCol = I16(ed.p.CurCol + steps);
  ColumnRight(ed);
}

void Home(Editor& ed) {
  int n = LeadingBlanks(ed.Line(ed.p.CurLine)) + 1;
  if (n == ed.p.CurCol) n = 1;
  ed.p.CurCol = I16(n);
  EnsureCursorVisible(ed);
}

void End(Editor& ed) {
  ed.p.CurCol = I16(ed.CursorLineLength() + 1);
  EnsureCursorVisible(ed);
}

// Back to the first column of the word before the cursor, crossing to earlier lines while only
// separators precede the cursor. Crossing puts the cursor on the earlier line's last character.
void WordLeft(Editor& ed) {
  auto& p = ed.p;
  do {
    if (p.CurCol == 1 && p.CurLine > 1) {
      --p.CurLine;
      p.CurCol = I16(std::max(ed.CursorLineLength(), 1));
      ed.s.mark.ColumnMode = 0;  // a block marked across lines is a stream
    }
    const std::string& line = ed.Line(p.CurLine);
    bool in_word = false;
    while (p.CurCol > 1) {
      --p.CurCol;
      if (!in_word) {
        in_word = !IsSeparator(line, p.CurCol);
      } else if (IsSeparator(line, p.CurCol)) {
        ++p.CurCol;
        break;
      }
    }
  } while (p.CurLine > 1 && IsSeparator(ed.Line(p.CurLine), p.CurCol));
  EnsureCursorVisible(ed);
}

// On to the first column of the next word, crossing to later lines up to LastLine; on LastLine
// the cursor stops one past the line's end.
void WordRight(Editor& ed) {
  auto& p = ed.p;
  while (true) {
    const std::string& line = ed.Line(p.CurLine);
    const int length = ed.LineLength(p.CurLine);
    bool skipping = false;
    while (length >= p.CurCol) {
      ++p.CurCol;
      if (!skipping) {
        skipping = IsSeparator(line, p.CurCol);
      } else if (!IsSeparator(line, p.CurCol)) {
        break;
      }
    }
    if (length >= p.CurCol || p.CurLine >= p.LastLine) break;
    p.CurCol = 1;
    ++p.CurLine;
    ed.s.mark.ColumnMode = 0;
    if (!IsSeparator(ed.Line(p.CurLine), 1)) break;
  }
  EnsureCursorVisible(ed);
}

void WindowTop(Editor& ed) {
  ed.p.CurLine = ed.p.TopLine;
}

// The window may reach past a short array's end; the cursor stays inside the array.
void WindowBottom(Editor& ed) {
  ed.p.CurLine = I16(std::min(LastWindowLine(ed.p), static_cast<int>(ed.s.ArrayTop)));
}

void PageUp(Editor& ed) {
  auto& p = ed.p;
  if (p.TopLine <= 1) return;
  const int n = p.TopLine - std::max(1, p.TopLine - p.Rows);
  p.TopLine = I16(p.TopLine - n);
  p.CurLine = I16(p.CurLine - n);
  ed.s.RedrawAll = true;
}

// Paging stops at the array's end: the last page shows its last Rows lines (or, for an array
// shorter than the window, starts at line 1).
void PageDown(Editor& ed) {
  auto& p = ed.p;
  const int top = ed.s.ArrayTop;
  if (top - 2 * p.Rows < p.TopLine) {
    const int k = p.CurLine - p.TopLine;
    p.TopLine = I16(std::max(1, top - p.Rows + 1));
    p.CurLine = I16(std::min(p.TopLine + k, top));
  } else {
    p.TopLine = I16(p.TopLine + p.Rows);
    p.CurLine = I16(p.CurLine + p.Rows);
  }
  ed.s.RedrawAll = true;
}

void StartOfText(Editor& ed) {
  ed.p.CurCol = ed.p.CurLine = ed.p.TopLine = ed.p.FirstCol = 1;
  ed.s.RedrawAll = true;
}

// Goes to the end of the text whenever there is text, also after paging has gone past it.
void EndOfText(Editor& ed) {
  auto& p = ed.p;
  if (p.LastLine == 0) return;
  p.CurLine = p.LastLine;
  const int below_top = p.CurLine - p.TopLine;
  if (below_top <= 0 || below_top >= p.Rows) {
    p.TopLine = I16(std::max(p.CurLine - p.Rows + 1, 1));
    ed.s.RedrawAll = true;
  }
  p.CurCol = I16(ed.CursorLineLength() + 1);
  if (p.FirstCol > p.CurCol) {
    p.FirstCol = I16(std::max(1, p.CurCol - p.Width + 1));
    ed.s.RedrawAll = true;
  } else if (LastWindowColumn(p) < p.CurCol) {
    p.FirstCol = I16(p.CurCol - p.Width + 1);
    ed.s.RedrawAll = true;
  }
}

}  // namespace okapi::editor
