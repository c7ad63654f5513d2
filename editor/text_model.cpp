/*
 * Implements the text model's line helpers: range-checked line access, blank and separator tests,
 * trimming, the last used line, the ruler marks, and inserting and deleting lines in the caller's
 * array. InsertLine and DeleteLine move lines by exchanging elements and keep p.LastLine in step,
 * while FindLastLine works it out again from the text itself.
 */
#include "editor/text_model.h"

#include <algorithm>
#include <utility>

namespace okapi::editor {

namespace {
constexpr std::string_view kSeparators = " ^*()[]-=+,.<>/\\:;";
constexpr char kRulerTick = static_cast<char>(194);   // down-pointing T
constexpr char kRulerCross = static_cast<char>(197);  // cross, at the fives

bool IsBlank(char c) {
  return c == ' ' || c == '\0';
}
}  // namespace

const std::string& Editor::Line(int n) const {
  static const std::string kEmpty;
  // Any n outside 1 to ArrayTop, or past the vector's end, gets the one shared empty string, so
  // callers can read beyond the text without checks.
  if (n < 1 || n > s.ArrayTop || static_cast<size_t>(n) >= lines.size()) return kEmpty;
  return lines[static_cast<size_t>(n)];
}

std::string& Editor::MutableLine(int n) {
  // at() throws std::out_of_range past the vector's end; ArrayTop is not checked here.
  return lines.at(static_cast<size_t>(n));
}

int LeadingBlanks(std::string_view line) {
  int n = 0;
  while (n < static_cast<int>(line.size()) && IsBlank(line[static_cast<size_t>(n)])) ++n;
  return n;
}

bool IsBlankLine(std::string_view line) {
  return LeadingBlanks(line) == static_cast<int>(line.size());
}

void TrimTrailingBlanks(std::string& line) {
  const size_t end = line.find_last_not_of(' ');
  // An all-blank line gives npos and is emptied; only spaces are trimmed, NUL bytes stay.
  line.erase(end == std::string::npos ? 0 : end + 1);
}

std::string TrimmedRight(std::string_view line) {
  std::string text(line);
  TrimTrailingBlanks(text);
  return text;
}

bool IsSeparator(std::string_view line, int p) {
  // Positions off the line count as separators, so a word at either end of the line is still
  // bounded.
  if (p < 1 || p > static_cast<int>(line.size())) return true;
  return kSeparators.find(line[static_cast<size_t>(p - 1)]) != std::string_view::npos;
}

int16_t FindLastLine(const Editor& ed) {
  for (int n = ed.s.ArrayTop; n >= 1; --n) {
    if (!ed.Line(n).empty()) return static_cast<int16_t>(n);
  }
  return 0;
}

char RulerMark(int c) {
  // c = 30 gives '3', c = 120 gives '2' (twelve tens, mod 10), c = 25 the cross, c = 7 the T.
  if (c % 10 == 0) return static_cast<char>('0' + (c / 10) % 10);
  return c % 10 == 5 ? kRulerCross : kRulerTick;
}

// Position p of a ruler row stands for text column p - 1 (position 0 is unused).
void BuildRulerRows(EditorState& s) {
  std::string row(kRulerLength + 1, ' ');
  for (int p = 1; p <= kRulerLength; ++p) row[static_cast<size_t>(p)] = RulerMark(p - 1);
  s.RulerRows[0] = row;
  s.RulerRows[1] = std::move(row);
}

// Columns past the built rows (lines handed in longer than the ruler) get their marks computed.
std::string RulerText(const EditorState& s, int first, int width) {
  std::string text;
  text.reserve(static_cast<size_t>(std::max(width, 0)));
  const std::string& row = s.RulerRows[1];
  for (int c = first; c < first + width; ++c) {
    const auto p = static_cast<size_t>(c) + 1;
    text.push_back(p < row.size() ? row[p] : RulerMark(c));
  }
  return text;
}

void InsertLine(Editor& ed, std::string text, int n) {
  auto& last = ed.p.LastLine;
  if (n < 1 || n > ed.s.ArrayTop) return;
  // LastLine grows by one but never past ArrayTop; in a full array the old line ArrayTop is
  // rotated down into `text` and dropped with it.
  if (n <= last) {
    last = std::min<int16_t>(static_cast<int16_t>(last + 1), ed.s.ArrayTop);
    for (int k = last; k > n; --k) std::swap(ed.MutableLine(k), ed.MutableLine(k - 1));
    std::swap(ed.MutableLine(n), text);
  } else {
    // Inserting past the last line just sets line n; the lines between keep their contents.
    last = static_cast<int16_t>(n);
    ed.MutableLine(n) = std::move(text);
  }
}

void DeleteLine(Editor& ed, int n) {
  auto& last = ed.p.LastLine;
  if (n < 1 || n > last) return;
  for (int k = n; k < last; ++k) std::swap(ed.MutableLine(k), ed.MutableLine(k + 1));
  ed.MutableLine(last).clear();
  --last;
}

}  // namespace okapi::editor
