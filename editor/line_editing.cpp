#include "editor/line_editing.h"

#include <algorithm>
#include <string>

#include "editor/cursor_movement.h"

namespace okapi::editor {

namespace {

int16_t I16(int value) {
  return static_cast<int16_t>(value);
}

void SetChanged(Editor& ed) {
  ed.p.Changed = kTrue;
}

void RedrawCursorLine(Editor& ed, int16_t attr) {
  ed.s.work.cursor_line = true;
  ed.s.work.cursor_line_attr = attr;
}

// Blanks to put between two joined lines: two after a sentence's end, none after a blank or an
// empty line, else one.
int SeparatorCount(const std::string& line) {
  if (line.empty() || line.back() == ' ') return 0;
  const char last = line.back();
  return last == '.' || last == '!' || last == '?' ? 2 : 1;
}

}  // namespace

void TypeCharacter(Editor& ed, uint8_t c) {
  auto& p = ed.p;
  if (p.CurLine < 1 || p.CurLine > ed.s.ArrayTop) return;
  std::string& line = ed.CursorLine();
  const int length = static_cast<int>(line.size());
  if (length >= kMaxLineLength || p.CurCol >= kMaxLineLength) return;
  p.LastLine = std::max(p.LastLine, p.CurLine);
  const auto at = static_cast<size_t>(p.CurCol - 1);
  if (ed.s.InsertMode == kInsert && p.CurCol <= length) {
    line.insert(at, 1, static_cast<char>(c));
  } else {
    if (p.CurCol > length) line.resize(static_cast<size_t>(p.CurCol), ' ');
    line[at] = static_cast<char>(c);
  }
  ed.s.work.tail_col = p.CurCol;
  ++p.CurCol;
  SetChanged(ed);
  ed.s.LineDirty = true;
  EnsureCursorVisible(ed);
}

void Backspace(Editor& ed) {
  auto& p = ed.p;
  if (p.CurCol > 1) {
    --p.CurCol;
    if (p.CurLine >= 1 && p.CurLine <= ed.s.ArrayTop) {
      std::string& line = ed.CursorLine();
      const int length = static_cast<int>(line.size());
      const auto at = static_cast<size_t>(p.CurCol - 1);
      if (ed.s.InsertMode == kInsert) {
        if (p.CurCol <= length) {
          line.erase(at, 1);
          if (!line.empty()) SetChanged(ed);
        }
      } else if (length == p.CurCol) {
        line.pop_back();
        SetChanged(ed);
      } else if (length > p.CurCol) {
        line[at] = ' ';
        SetChanged(ed);
      }
    }
    if (p.CurCol < p.FirstCol) {
      --p.FirstCol;
      ed.s.RedrawAll = true;
    } else {
      RedrawCursorLine(ed, p.TextAttr);
    }
    ed.s.LineDirty = true;
    return;
  }
  if (p.CurLine <= 1 || p.CurLine > ed.s.ArrayTop) return;
  // Join with the previous line. The joined line is the edited one now: the trim on leaving it
  // applies to it, never to the line that moves up into the cursor line's old place.
  std::string& previous = ed.MutableLine(p.CurLine - 1);
  const int k = SeparatorCount(previous);
  if (previous.size() + static_cast<size_t>(k) + ed.CursorLine().size() > kLongestLine) return;
  p.CurCol = I16(static_cast<int>(previous.size()) + k + 1);
  previous.append(static_cast<size_t>(k), ' ');
  previous += ed.CursorLine();
  p.FirstCol = I16(std::max(static_cast<int>(p.FirstCol), p.CurCol - p.Width + 1));
  DeleteLine(ed, p.CurLine);
  --p.CurLine;
  LineUp(ed);
  ed.s.RedrawAll = true;
  SetChanged(ed);
  ed.s.LineDirty = true;
  ed.s.key_start_line = p.CurLine;
}

// Past the end of the line Del joins the next line to the cursor line, the gap up to the cursor
// filled with blanks. Past LastLine there is nothing to join and the line stays empty.
void DeleteKey(Editor& ed) {
  auto& p = ed.p;
  if (p.CurLine < 1 || p.CurLine > ed.s.ArrayTop) return;
  std::string& line = ed.CursorLine();
  const int length = static_cast<int>(line.size());
  if (length < p.CurCol) {
    if (p.CurLine > p.LastLine) return;
    const std::string& next = ed.Line(p.CurLine + 1);
    const auto blanks = static_cast<size_t>(LeadingBlanks(next));
    if (static_cast<size_t>(p.CurCol - 1) + next.size() - blanks > kLongestLine) return;
    line.resize(static_cast<size_t>(p.CurCol - 1), ' ');
    line.append(next, blanks);
    DeleteLine(ed, p.CurLine + 1);
    ed.s.RedrawAll = true;
  } else {
    line.erase(static_cast<size_t>(p.CurCol - 1), 1);
    RedrawCursorLine(ed, 255);
  }
  SetChanged(ed);
  ed.s.LineDirty = true;
}

bool EnterMeetsFullText(const Editor& ed) {
  return ed.p.CurLine >= ed.s.ArrayTop ||
         (ed.s.InsertMode == kInsert && ed.p.LastLine >= ed.s.ArrayTop);
}

void Enter(Editor& ed, bool pasted) {
  auto& p = ed.p;
  if (p.CurLine < 1 || p.CurLine >= ed.s.ArrayTop) return;
  const int n = pasted ? 1 : LeadingBlanks(ed.Line(p.CurLine)) + 1;
  if (ed.s.InsertMode == kInsert && p.LastLine < ed.s.ArrayTop) {
    std::string& line = ed.CursorLine();
    const int c = std::min(n, static_cast<int>(p.CurCol));
    const auto cut = std::min(line.size(), static_cast<size_t>(p.CurCol - 1));
    std::string new_line(static_cast<size_t>(c - 1), ' ');
    new_line += TrimmedRight(std::string_view(line).substr(cut));
    line.erase(cut);
    TrimTrailingBlanks(line);
    InsertLine(ed, std::move(new_line), p.CurLine + 1);
    SetChanged(ed);
    ed.s.LineDirty = true;
  }
  if (pasted || n > 1 || !ed.Line(p.CurLine).empty()) p.CurCol = I16(n);
  p.CurLine = std::min(I16(p.CurLine + 1), ed.s.ArrayTop);
  EnsureCursorVisible(ed);
  ed.s.RedrawAll = true;
}

// The tab stop is lowered to 255 - TabWidth near the right end. When that stop lies left of the
// cursor the cursor goes back to it and nothing is inserted, and blanks are inserted only while
// the line stays within 256 characters.
void Tab(Editor& ed) {
  auto& p = ed.p;
  const int width = p.TabWidth;
  int s = ((p.CurCol + width - 1) / width) * width + 1;
  s = std::min(s, kRightArrowLimit - width);
  const int length = ed.CursorLineLength();
  const int blanks = s - p.CurCol;
  if (ed.s.InsertMode == kInsert && p.CurCol <= length && blanks > 0 &&
      length + blanks <= kMaxLineLength) {
    ed.CursorLine().insert(static_cast<size_t>(p.CurCol - 1), static_cast<size_t>(blanks), ' ');
    SetChanged(ed);
  }
  p.CurCol = I16(s);
  if (p.CurCol > p.FirstCol + p.Width - 1) {
    p.FirstCol = I16(p.FirstCol + width);
    ed.s.RedrawAll = true;
  } else {
    RedrawCursorLine(ed, p.TextAttr);
  }
  EnsureCursorVisible(ed);
}

// From column 1 with a tab width of 1 the stop would fall on column 0; column 1 is the first.
void ShiftTab(Editor& ed) {
  auto& p = ed.p;
  const int s = std::max(1, ((p.CurCol - 2) / p.TabWidth) * p.TabWidth + 1);
  if (ed.s.InsertMode == kInsert && p.CurCol <= ed.CursorLineLength()) {
    ed.CursorLine().erase(static_cast<size_t>(s - 1), static_cast<size_t>(p.CurCol - s));
    SetChanged(ed);
  }
  p.CurCol = I16(s);
  if (p.CurCol < p.FirstCol) {
    p.FirstCol = p.CurCol;
    ed.s.RedrawAll = true;
  } else {
    RedrawCursorLine(ed, p.TextAttr);
  }
}

// The line below moves into the cursor line: it was not edited, so no trim is owed on leaving.
void DeleteCursorLine(Editor& ed) {
  auto& p = ed.p;
  if (p.CurLine > p.LastLine) return;
  ed.s.work.flash_row = I16(p.TopRow + p.CurLine - p.TopLine);
  DeleteLine(ed, p.CurLine);
  ed.s.LineDirty = false;
  ed.s.RedrawAll = true;
  if (p.LastLine != 0) SetChanged(ed);
}

void InsertEmptyLine(Editor& ed) {
  auto& p = ed.p;
  if (p.LastLine == ed.s.ArrayTop && p.CurLine <= p.LastLine) return;
  InsertLine(ed, std::string(), p.CurLine);
  ed.s.RedrawAll = true;
  SetChanged(ed);
}

void LiteralNext(Editor& ed) {
  ed.s.LowestCharCode = 0;
  ed.s.LineDirty = true;
}

void ToggleInsert(Editor& ed) {
  ed.s.InsertMode = I16(-ed.s.InsertMode);
}

}  // namespace okapi::editor
