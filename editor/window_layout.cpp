/*
 * Works out, from the record's text area, where each border part lies, and names the part under a
 * screen cell for the mouse. For example, TopRow 2, LeftCol 2, Rows 22 and Width 78 give a border
 * from row 1, column 1 to row 24, column 80. The bottom row then holds the line figure at columns
 * 2 to 5, the colon at 6, the column figure at 7 to 9, and the arrows at 10 and 79.
 */
#include "editor/window_layout.h"

namespace okapi::editor {

WindowLayout LayoutOf(const EditParams& p) {
  WindowLayout w{};
  w.top = p.TopRow - 1;
  w.left = p.LeftCol - 1;
  w.bottom = p.TopRow + p.Rows;
  w.right = p.LeftCol + p.Width;
  w.line_figure_col = p.LeftCol;
  w.colon_col = w.line_figure_col + kLineFigureSize;
  w.column_figure_col = w.colon_col + 1;
  w.left_arrow_col = w.column_figure_col + kColumnFigureSize;
  w.column_track_first = w.left_arrow_col + 1;
  w.right_arrow_col = w.right - 1;
  w.column_track_last = w.right_arrow_col - 1;
  w.up_arrow_row = p.TopRow;
  w.line_track_first = w.up_arrow_row + 1;
  w.down_arrow_row = w.bottom - 1;
  w.line_track_last = w.down_arrow_row - 1;
  return w;
}

BorderPart BorderPartAt(const WindowLayout& w, const EditorState& s, int row, int col) {
  if (row < w.top || row > w.bottom || col < w.left || col > w.right) return BorderPart::kOutside;
  // The top row is tested before the sides, so its corners count as the top-left part and the
  // full-size cell.
  if (row == w.top) {
    if (col == w.left) return BorderPart::kTopLeft;
    return col < w.right ? BorderPart::kRuler : BorderPart::kFullSize;
  }
  if (row == w.bottom) {
    if (col == w.left) return BorderPart::kLowerLeft;
    if (col == w.right) return BorderPart::kLowerRight;
    // Everything left of the left arrow, the colon included, counts as the figures.
    if (col < w.left_arrow_col) return BorderPart::kFigures;
    if (col == w.left_arrow_col) return BorderPart::kLeftArrow;
    if (col == w.right_arrow_col) return BorderPart::kRightArrow;
    // Any other bottom cell lies on the track, and it is the thumb only where HScrollPos last put
    // it.
    return col == ColumnThumbCol(w, s.HScrollPos) ? BorderPart::kColumnThumb
                                                  : BorderPart::kColumnTrack;
  }
  if (col == w.left) return BorderPart::kLeftSide;
  // Rows here lie strictly between top and bottom, so anything between the side borders is text.
  if (col < w.right) return BorderPart::kText;
  if (row == w.up_arrow_row) return BorderPart::kUpArrow;
  if (row == w.down_arrow_row) return BorderPart::kDownArrow;
  return row == LineThumbRow(w, s.VScrollPos) ? BorderPart::kLineThumb : BorderPart::kLineTrack;
}

}  // namespace okapi::editor
