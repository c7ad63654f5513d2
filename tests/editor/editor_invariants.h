// What must hold in an open editor after every key, shared by the randomized test and the
// editor's fuzz target: the window holds the cursor, the text keeps its shape, and the screen
// shows the text as it stands.
#pragma once
#include <string>

#include "editor/editor_display.h"
#include "editor/text_edit.h"
#include "editor/text_model.h"
#include "platform/fake/fake_machine.h"

namespace okapi::editor {

// The line array's element zero, which the editor never touches.
inline constexpr const char* kElementZero = "element zero";

// The first invariant that does not hold, described; empty when all hold. `array_size` is the
// size the line array had when the editor was opened.
inline std::string BrokenInvariant(platform::FakeMachine& fake, const TextEdit& editor,
                                   const LineArray& lines, const EditParams& p, size_t array_size) {
  const int top = static_cast<int>(lines.size()) - 1;
  auto numbers = [&] {
    return " (line " + std::to_string(p.CurLine) + " column " + std::to_string(p.CurCol) + " top " +
           std::to_string(p.TopLine) + " first " + std::to_string(p.FirstCol) + " last " +
           std::to_string(p.LastLine) + " array top " + std::to_string(top) + ")";
  };
  if (lines.size() != array_size) return "the line array changed size" + numbers();
  if (lines[0] != kElementZero) return "element zero changed";
  if (!(1 <= p.TopLine && p.TopLine <= p.CurLine && p.CurLine <= p.TopLine + p.Rows - 1 &&
        p.CurLine <= top)) {
    return "the cursor line is outside the window or the text" + numbers();
  }
  if (!(1 <= p.FirstCol && p.FirstCol <= p.CurCol && p.CurCol <= p.FirstCol + p.Width - 1)) {
    return "the cursor column is outside the window" + numbers();
  }
  if (!(0 <= p.LastLine && p.LastLine <= top)) return "the last line is off the text" + numbers();
  for (int n = p.LastLine + 1; n <= top; ++n) {
    if (!lines[static_cast<size_t>(n)].empty()) {
      return "line " + std::to_string(n) + " after the last line is not empty" + numbers();
    }
  }
  for (int k = 0; k < p.Rows; ++k) {
    const int line = p.TopLine + k;
    const std::string& whole = line <= top ? lines[static_cast<size_t>(line)] : std::string();
    std::string expected(VisiblePart(whole, p.FirstCol, p.Width));
    expected.resize(static_cast<size_t>(p.Width), ' ');
    if (fake.Text(p.TopRow + k, p.LeftCol, p.Width) != expected) {
      return "row " + std::to_string(k) + " of the text area does not show its line" + numbers();
    }
  }
  const int bottom = p.TopRow + p.Rows;
  if (fake.Text(bottom, p.LeftCol, 4) != FigureText(p.CurLine, 4)) {
    return "the line figure is wrong" + numbers();
  }
  if (fake.CharAt(p.TopRow + 1 + LineThumb(p), p.LeftCol + p.Width) != 8) {
    return "the line thumb is not in its place" + numbers();
  }
  if (fake.CharAt(bottom, p.LeftCol + 9 + ColumnThumb(p)) != 8) {
    return "the column thumb is not in its place" + numbers();
  }
  if (fake.Text(p.TopRow - 1, p.LeftCol, p.Width) !=
      RulerText(editor.State(), p.FirstCol, p.Width)) {
    return "the ruler is wrong" + numbers();
  }
  const auto cursor = fake.video.GetCursor(0);
  if (cursor.dh_row + 1 != p.TopRow + p.CurLine - p.TopLine ||
      cursor.dl_column + 1 != p.LeftCol + p.CurCol - p.FirstCol) {
    return "the screen cursor is not on the text cursor" + numbers();
  }
  return "";
}

}  // namespace okapi::editor
