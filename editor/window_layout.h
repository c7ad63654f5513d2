// Where the parts of the editor's window lie on the screen: the border around the text area, the
// ruler on top, the line scroll bar on the right, and the line and column figures with the column
// scroll bar along the bottom. Drawing and the mouse's hit-testing both work from this one layout.
#pragma once

#include "editor/text_model.h"

namespace okapi::editor {

// The widths of the line and column figures in the bottom border.
constexpr int kLineFigureSize = 4;
constexpr int kColumnFigureSize = 3;

// Screen rows and columns, 1-based, of a window of at least 11 columns by 3 rows (the editor's
// smallest); at that size no two parts share a cell.
struct WindowLayout {
  // The border's rectangle; the text area lies one cell inside it on every side.
  int top, left, bottom, right;
  // Bottom border: the line figure (4 cells), a colon, the column figure (3 cells), then the
  // column scroll bar from its left arrow to its right arrow.
  int line_figure_col, colon_col, column_figure_col;
  int left_arrow_col, column_track_first, column_track_last, right_arrow_col;
  // Right border: the line scroll bar from its up arrow to its down arrow.
  int up_arrow_row, line_track_first, line_track_last, down_arrow_row;
};

WindowLayout LayoutOf(const EditParams& p);

// The column of the column scroll bar's thumb at offset `pos` on its track, and the row of the
// line scroll bar's thumb.
inline int ColumnThumbCol(const WindowLayout& w, int pos) {
  return w.column_track_first + pos;
}
inline int LineThumbRow(const WindowLayout& w, int pos) {
  return w.line_track_first + pos;
}

enum class BorderPart {
  kOutside,
  kText,
  // The top border.
  kTopLeft,
  kRuler,
  kFullSize,
  // The left border beside the text.
  kLeftSide,
  // The right border beside the text.
  kUpArrow,
  kLineTrack,
  kLineThumb,
  kDownArrow,
  // The bottom border.
  kLowerLeft,
  kFigures,
  kLeftArrow,
  kColumnTrack,
  kColumnThumb,
  kRightArrow,
  kLowerRight,
};

// What lies at a screen cell, with the thumbs where the border last showed them (VScrollPos and
// HScrollPos).
BorderPart BorderPartAt(const WindowLayout& w, const EditorState& s, int row, int col);

}  // namespace okapi::editor
