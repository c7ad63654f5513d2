// What the editor's window looks like: the border with the ruler, the scroll bars and the line
// and column figures, the text area, and the partial redraws a key asks for (cursor line, its
// tail, a window moved by one or two rows or columns with only the uncovered strip drawn).
#pragma once
#include <cstdint>
#include <string>

#include "editor/text_model.h"
#include "platform/machine.h"
#include "ui/console.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace okapi::editor {

class EditorDisplay {
 public:
  EditorDisplay(platform::Machine& machine, ui::Screen& screen, ui::Mouse& mouse,
                ui::Console& console)
      : machine_(machine), screen_(screen), mouse_(mouse), console_(console) {}

  // Draws the border, forgets the shown figures and asks for a full redraw; pulls the cursor
  // back inside the window. After a move or resize, the screen areas the window gave up get
  // back what was under them when the editor opened.
  void DrawFrame(Editor& ed);
  // Brings the marked block's highlight up to date with the cursor: every row of the text area
  // gets the highlight exactly where the block is and the text attribute elsewhere (attributes
  // only).
  void PaintBlock(Editor& ed);
  // From the screen cursor, `rows` lines from `first_line`, each from text column `first_col`,
  // `width` cells (blank-padded). attr 255 writes characters only.
  void DrawTextBlock(const Editor& ed, int first_line, int rows, int first_col, int width,
                     int16_t attr);
  void RedrawCursorLine(Editor& ed, int16_t attr);
  // The cursor line from text column `from_col` to the window's right edge, where it stands.
  void RedrawTail(const Editor& ed, int from_col);
  void ShowLineFigure(Editor& ed);
  void ShowColumnFigure(Editor& ed);
  void UpdateRuler(Editor& ed);
  // Draws what the last key left in ScreenWork (unless a full redraw follows) and clears it.
  void ApplyScreenWork(Editor& ed);
  // The whole text area, when RedrawAll asks for it.
  void RedrawText(Editor& ed);
  void PlaceCursor(const Editor& ed);
  // Insert mode: a half-height block; overtype: two scan lines at the bottom.
  void SetCursorShape(const EditorState& s, int16_t mode);

 private:
  // Puts back the cells of a rectangle from the screen saved at open.
  void RestoreSaved(const EditorState& s, int r1, int c1, int r2, int c2);
  void ScrollRows(Editor& ed, int d);
  void ScrollColumns(Editor& ed, int d);
  void Locate(int row, int col) { console_.Locate(row, col); }

  platform::Machine& machine_;
  ui::Screen& screen_;
  ui::Mouse& mouse_;
  ui::Console& console_;
};

// Up to `width` characters of the line from text column `first_col` (fewer at the line's end).
std::string_view VisiblePart(const std::string& line, int first_col, int width);
// A number right-justified in a field of `size`; a longer number keeps its first `size` digits.
std::string FigureText(int value, int size);
// Thumb offsets on the scroll-bar tracks, formed in 32 bits and kept on the track.
int16_t LineThumb(const EditParams& p);
int16_t ColumnThumb(const EditParams& p);

}  // namespace okapi::editor
