#include "editor/block_marking.h"

#include <algorithm>
#include <string>

#include "editor/cursor_movement.h"
#include "platform/pc_keys.h"

namespace okapi::editor {

namespace {

namespace keys = platform::keys;

// Room a copy must leave in the array memory, and the largest buffer.
constexpr int64_t kColumnCopyReserve = 50000;
constexpr int64_t kStreamCopyReserve = 40000;
constexpr int64_t kPasteLimit = 65536;

int16_t I16(int value) {
  return static_cast<int16_t>(value);
}

bool IsExtendedMarkingScan(uint8_t scan) {
  switch (scan) {
    case keys::kCtrlLeft.scan:
    case keys::kCtrlRight.scan:
    case keys::kEnd.scan:
    case keys::kDown.scan:
    case keys::kPgDn.scan:
    case keys::kLeft.scan:
    case keys::kRight.scan:
    case keys::kHome.scan:
    case keys::kUp.scan:
    case keys::kPgUp.scan:
      return true;
    default:
      return false;
  }
}

bool IsMarkingKey(const KeyString& key, bool num_lock) {
  if (key.size() == 2 && key[0] == '\0') return IsExtendedMarkingScan(static_cast<uint8_t>(key[1]));
  return !num_lock && key.size() == 1 &&
         std::string_view("12346789").find(key[0]) != std::string_view::npos;
}

// Ins, or the keypad's Ins with NumLock off, which gives its digit with Shift down.
bool IsInsKey(const KeyString& key) {
  return key == keys::String(keys::kIns) || key == keys::String({'0', keys::KeypadScan('0')});
}

// The key as one number: its byte, minus the scan code of an extended key, -1 for none.
int KeyCode(const KeyString& key) {
  if (key.empty()) return -1;
  const int last = static_cast<uint8_t>(key.back());
  return key.size() == 2 ? -last : last;
}

// Charges the string space with a change in the text's size, as the loop's own count does.
void ChargeTextChange(Editor& ed, platform::StringSpace& space, int64_t bytes) {
  space.ChargeStrings(bytes);
  ed.s.charged_bytes += bytes;
}

void RunShort(Editor& ed) {
  ed.s.beep_owed = true;
  ed.p.ErrorCode = 1;
}

// Line text from column `first` to column `last` (1-based, inclusive); shorter at the line's end.
std::string Piece(const std::string& line, int first, int last) {
  const auto from = static_cast<size_t>(std::max(first, 1) - 1);
  if (last < first || from >= line.size()) return {};
  return line.substr(from, static_cast<size_t>(last - first + 1));
}

// Removes columns first to last from the line.
void CutColumns(std::string& line, int first, int last) {
  const auto from = static_cast<size_t>(std::max(first, 1) - 1);
  if (last < first || from >= line.size()) return;
  line.erase(from, static_cast<size_t>(last - first + 1));
}

void CopyColumnBlock(Editor& ed, platform::StringSpace& space) {
  const auto& p = ed.p;
  auto& b = ed.s.paste;
  const int lines = p.BlockEndLine - p.BlockStartLine + 1;
  const int width = std::max(0, p.BlockEndCol - p.BlockStartCol + 1);
  b.column = true;
  b.PasteWidth = width;
  b.PasteRows = lines;
  for (int n = p.BlockStartLine; n <= p.BlockEndLine; ++n) {
    b.PasteSize += static_cast<int64_t>(Piece(ed.Line(n), p.BlockStartCol, p.BlockEndCol).size());
  }
  const int64_t bytes = static_cast<int64_t>(width) * lines;
  if (bytes + kColumnCopyReserve > space.FreeArrayMemory() || bytes > kPasteLimit) {
    // No beep here; the buffer stays empty so no later paste reads a block it does not hold.
    ed.p.ErrorCode = 1;
    ed.p.BlockStartLine = 0;
    return;
  }
  b.PasteData.reserve(static_cast<size_t>(lines));
  for (int n = p.BlockStartLine; n <= p.BlockEndLine; ++n) {
    std::string row = Piece(ed.Line(n), p.BlockStartCol, p.BlockEndCol);
    row.resize(static_cast<size_t>(width), ' ');
    b.PasteData.push_back(std::move(row));
  }
  b.array_bytes = bytes;
  space.ChargeArrays(bytes);
  b.PasteFilled = true;
}

void CopyStreamBlock(Editor& ed, platform::StringSpace& space) {
  auto& p = ed.p;
  auto& b = ed.s.paste;
  const int first = p.BlockStartLine;
  const int last = p.BlockEndLine;
  b.column = false;
  b.PasteRows = last - first - 1;
  if (first == last) {
    b.PasteHead = Piece(ed.Line(first), p.BlockStartCol, p.BlockEndCol);
  } else {
    b.PasteHead = Piece(ed.Line(first), p.BlockStartCol, kLongestLine);
    b.PasteTail = Piece(ed.Line(last), 1, p.BlockEndCol);
  }
  b.PasteSize = static_cast<int64_t>(b.PasteHead.size() + b.PasteTail.size());
  int64_t middle_bytes = 0;
  if (b.PasteRows > 0) {
    for (int n = first; n <= last; ++n) b.PasteSize += static_cast<int64_t>(ed.Line(n).size());
    for (int n = first + 1; n < last; ++n)
      middle_bytes += static_cast<int64_t>(ed.Line(n).size()) + 2;
    if (middle_bytes + kStreamCopyReserve > space.FreeArrayMemory() || middle_bytes > kPasteLimit) {
      RunShort(ed);
      p.BlockStartLine = 0;
      ClearPasteBuffer(b, space);
      return;
    }
    for (int n = first + 1; n < last; ++n) b.PasteData.push_back(ed.Line(n));
  }
  b.string_bytes = static_cast<int64_t>(b.PasteHead.size() + b.PasteTail.size());
  space.ChargeStrings(b.string_bytes);
  b.array_bytes = middle_bytes;
  space.ChargeArrays(middle_bytes);
  b.PasteFilled = true;
}

// Makes `text` line n as a new line. False, with the beep and ErrorCode, when the text is full:
// a new line would push the last line out of the array.
bool InsertPastedLine(Editor& ed, platform::StringSpace& space, std::string text, int n) {
  if (ed.p.LastLine >= ed.s.ArrayTop) {
    RunShort(ed);
    return false;
  }
  ChargeTextChange(ed, space, static_cast<int64_t>(text.size()));
  InsertLine(ed, std::move(text), n);
  return true;
}

}  // namespace

void SetAnchor(Editor& ed) {
  auto& m = ed.s.mark;
  m.AnchorLine = ed.p.CurLine;
  m.AnchorCol = ed.p.CurCol;
  m.AnchorTopLine = ed.p.TopLine;
  m.AnchorFirstCol = ed.p.FirstCol;
}

void StartMarking(Editor& ed) {
  ed.s.mark.ModeUndecided = true;
  ed.s.mark.Marking = true;
  ed.p.HighlightShown = kTrue;
}

namespace {

// Shift with a marking key: starts marking at the cursor unless it is under way, and gives a
// keypad digit (with Shift down and NumLock off the keypad's cursor keys give their digits) as the
// cursor key it stands for.
void MarkingKey(Editor& ed, KeyString& key) {
  if (!ed.s.mark.Marking) {
    SetAnchor(ed);
    StartMarking(ed);
  }
  if (key.size() == 1) key = keys::String(keys::Extended(keys::KeypadScan(key[0])));
}

// The key right after marking, or Ctrl-Y (which first marks the cursor line as a one-row column
// block): copies, cuts or deletes the block, or only ends the marking. Any key but F1 and a mouse
// move ends it.
void BlockCommand(Editor& ed, KeyString& key, bool shift, platform::StringSpace& space) {
  auto& p = ed.p;
  auto& m = ed.s.mark;
  const int k = KeyCode(key);
  const bool ctrl_y = k == keys::Code(keys::kCtrlY);
  const bool del = k == keys::Code(keys::kDel);
  // The keypad's Del key with Shift down and NumLock off gives its point.
  const bool shift_del = shift && k == keys::Code({'.', keys::KeypadScan('.')});
  const bool keeps_marking = k == keys::Code(keys::kF1) || k == KeyCode(kMouseMoveKey);
  if (ctrl_y) {
    m.MarkStartLine = m.MarkEndLine = p.CurLine;
    m.MarkStartCol = 1;
    m.MarkEndCol = I16(ed.CursorLineLength());
    m.ColumnMode = kTrue;
  }
  p.BlockStartLine = m.MarkStartLine;
  p.BlockStartCol = m.MarkStartCol;
  p.BlockEndLine = m.MarkEndLine;
  p.BlockEndCol = m.MarkEndCol;
  if (k == keys::Code(keys::kCtrlIns) || del || shift_del || ctrl_y) {
    p.ColumnBlock = m.ColumnMode;
    if (!del || shift) CopyBlock(ed, space);
    if (p.ErrorCode != 0) {
      // Nothing is deleted when the copy did not fit; the key counts as no key.
      m.Marking = false;
      key.clear();
    } else if (shift_del || del) {
      DeleteBlock(ed);
      key = kInertKey;
      p.Changed = kTrue;
    }
    ed.s.RedrawAll = true;
  } else if (k == keys::Code(keys::kEscape)) {
    key = kInertKey;
  }
  if (!keeps_marking && !key.empty()) m.Marking = false;
}

// Shift+Ins: pastes the buffer at the cursor when the string space has room for it. The key is
// consumed whether or not there was anything to paste.
void PasteKey(Editor& ed, KeyString& key, platform::StringSpace& space) {
  const auto& b = ed.s.paste;
  if (b.PasteFilled) {
    const int64_t room = static_cast<int64_t>(space.FreeStringSpace()) - kLowMemoryThreshold;
    // The buffer knows its own block: it pastes after a failed copy elsewhere or a reopening
    // (a fresh record has no block) as well.
    if (room > b.PasteSize) {
      if (b.column) {
        PasteColumnBlock(ed, space);
      } else {
        PasteStreamBlock(ed, space);
      }
      ed.s.RedrawAll = true;
      ed.p.Changed = kTrue;
    } else {
      RunShort(ed);
    }
  }
  key = kInertKey;
}

}  // namespace

void BlockKeys(Editor& ed, KeyString& key, ShiftState held, platform::StringSpace& space) {
  if (ed.s.ArrayTop < 1) return;  // no lines to mark
  if (held.shift && IsMarkingKey(key, held.num_lock)) {
    MarkingKey(ed, key);
  } else if (KeyCode(key) == keys::Code(keys::kCtrlY) || ed.s.mark.Marking) {
    BlockCommand(ed, key, held.shift, space);
  } else if (held.shift && IsInsKey(key)) {
    PasteKey(ed, key, space);
  }
}

void UpdateBlockExtent(Editor& ed) {
  const auto& p = ed.p;
  auto& m = ed.s.mark;
  if (m.ModeUndecided) {
    m.ColumnMode = p.CurLine == m.AnchorLine ? kTrue : 0;
    m.ModeUndecided = false;
  }
  m.MarkStartLine = std::min(p.CurLine, m.AnchorLine);
  m.MarkEndLine = std::max(p.CurLine, m.AnchorLine);
  // Within one line, in either shape, the block runs between the anchor and the cursor in
  // order: the anchor's character is in it, the cursor's only when it lies before the anchor.
  if (m.ColumnMode != 0 || p.CurLine == m.AnchorLine) {
    m.MarkStartCol = std::min(p.CurCol, m.AnchorCol);
    m.MarkEndCol = std::max(I16(p.CurCol - 1), m.AnchorCol);
  } else if (p.CurLine < m.AnchorLine) {
    m.MarkStartCol = p.CurCol;
    m.MarkEndCol = m.AnchorCol;
  } else {
    m.MarkStartCol = m.AnchorCol;
    m.MarkEndCol = I16(p.CurCol - 1);
  }
}

std::pair<int, int> BlockColumnsOnLine(const Editor& ed, int n) {
  const auto& m = ed.s.mark;
  if (n < m.MarkStartLine || n > m.MarkEndLine) return {1, 0};
  if (m.ColumnMode != 0 || m.MarkStartLine == m.MarkEndLine) return {m.MarkStartCol, m.MarkEndCol};
  if (n == m.MarkStartLine) return {m.MarkStartCol, kLongestLine};
  if (n == m.MarkEndLine) return {1, m.MarkEndCol};
  return {1, kLongestLine};
}

void ClearPasteBuffer(PasteBuffer& buffer, platform::StringSpace& space) {
  space.ChargeStrings(-buffer.string_bytes);
  space.ChargeArrays(-buffer.array_bytes);
  buffer = PasteBuffer{};
}

void CopyBlock(Editor& ed, platform::StringSpace& space) {
  auto& b = ed.s.paste;
  ClearPasteBuffer(b, space);
  b.start_col = ed.p.BlockStartCol;
  b.end_col = ed.p.BlockEndCol;
  if (ed.p.ColumnBlock != 0) {
    CopyColumnBlock(ed, space);
  } else {
    CopyStreamBlock(ed, space);
  }
  ed.p.BufferFilled = b.PasteFilled ? kTrue : 0;
}

void DeleteBlock(Editor& ed) {
  auto& p = ed.p;
  const auto& m = ed.s.mark;
  const int first = m.MarkStartLine;
  const int last = m.MarkEndLine;
  if (first < 1 || last > ed.s.ArrayTop || first > last) return;
  if (first == last) {
    CutColumns(ed.MutableLine(first), m.MarkStartCol, m.MarkEndCol);
  } else if (m.ColumnMode != 0) {
    for (int n = first; n <= last; ++n) {
      std::string& line = ed.MutableLine(n);
      CutColumns(line, m.MarkStartCol, m.MarkEndCol);
      TrimTrailingBlanks(line);
    }
  } else {
    std::string& head = ed.MutableLine(first);
    head.erase(std::min(head.size(), static_cast<size_t>(m.MarkStartCol - 1)));
    const std::string& tail = ed.Line(last);
    head.append(tail, std::min(tail.size(), static_cast<size_t>(std::max<int>(m.MarkEndCol, 0))));
    for (int k = 0; k < last - first; ++k) DeleteLine(ed, first + 1);
  }
  p.LastLine = FindLastLine(ed);
  p.CurLine = I16(first);
  p.CurCol = m.MarkStartCol;
  p.TopLine = std::min(m.AnchorTopLine, p.CurLine);
  p.FirstCol = std::min(m.AnchorFirstCol, p.CurCol);
  EnsureCursorVisible(ed);
  ed.s.RedrawAll = true;
}

void PasteColumnBlock(Editor& ed, platform::StringSpace& space) {
  auto& p = ed.p;
  const auto& b = ed.s.paste;
  const int col = p.CurCol;
  const int width = b.PasteWidth;
  if (p.CurLine < 1 || p.CurLine > ed.s.ArrayTop) return;
  if (b.PasteRows <= 1) {
    std::string& line = ed.CursorLine();
    const auto before = static_cast<int64_t>(line.size());
    if (std::max<int64_t>(before, col - 1) + width > kLongestLine) {
      RunShort(ed);
      return;
    }
    if (line.size() < static_cast<size_t>(col - 1)) line.resize(static_cast<size_t>(col - 1), ' ');
    if (!b.PasteData.empty()) line.insert(static_cast<size_t>(col - 1), b.PasteData.front());
    TrimTrailingBlanks(line);
    ChargeTextChange(ed, space, static_cast<int64_t>(line.size()) - before);
    p.LastLine = std::max(p.LastLine, p.CurLine);
    return;
  }
  if (col - 1 + width > kLongestLine) {
    RunShort(ed);
    return;
  }
  for (int r = 0; r < b.PasteRows; ++r) {
    const int target = p.CurLine + r;
    if (target > ed.s.ArrayTop) break;  // rows past the array's end are dropped
    bool overwrite = false;
    if (ed.LineLength(target) >= col) {
      if (LeadingBlanks(ed.Line(target)) < col + width - 1) {
        if (!InsertPastedLine(ed, space, std::string(), target)) break;
      } else {
        overwrite = true;  // the block's columns of this line are blank
      }
    }
    if (space.FreeStringSpace() < kLowMemoryThreshold) {
      RunShort(ed);
      break;
    }
    const std::string& row = b.PasteData[static_cast<size_t>(r)];
    if (!IsBlankLine(row)) {
      std::string& line = ed.MutableLine(target);
      const auto before = static_cast<int64_t>(line.size());
      if (overwrite) {
        // Only the block's own columns are overwritten; the rest of the line stays.
        const auto end = static_cast<size_t>(col - 1 + width);
        if (line.size() < end) line.resize(end, ' ');
        line.replace(static_cast<size_t>(col - 1), static_cast<size_t>(width), row);
      } else {
        line.resize(static_cast<size_t>(col - 1), ' ');
        line += row;
      }
      TrimTrailingBlanks(line);
      ChargeTextChange(ed, space, static_cast<int64_t>(line.size()) - before);
    }
    p.LastLine = std::max(p.LastLine, I16(target));
  }
  p.LastLine = FindLastLine(ed);
}

void PasteStreamBlock(Editor& ed, platform::StringSpace& space) {
  auto& p = ed.p;
  const auto& b = ed.s.paste;
  const int count = b.PasteRows + 2;
  for (int i = 1; i <= count; ++i) {
    const int target = p.CurLine + i - 1;
    if (target > ed.s.ArrayTop) break;  // lines past the array's end are dropped
    std::string text;
    if (i == 1) {
      text.assign(static_cast<size_t>(std::max(b.start_col - 1, 0)), ' ');
      text += b.PasteHead;
    } else if (i == count) {
      if (b.end_col <= 0) break;  // a block that ended at column 1 pastes whole lines only
      text = b.PasteTail;
    } else {
      text = b.PasteData[static_cast<size_t>(i - 2)];
    }
    TrimTrailingBlanks(text);
    if (!InsertPastedLine(ed, space, std::move(text), target)) break;
  }
  p.LastLine = FindLastLine(ed);
}

}  // namespace okapi::editor
