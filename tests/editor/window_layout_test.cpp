/*
 * Checks how a window's position and size map onto its border: which part of the frame each screen
 * cell belongs to, and where the figures, arrows, tracks and thumbs fall. Window builds the
 * EditParams, LayoutOf turns them into a WindowLayout, and BorderPartAt classifies one cell using
 * the scroll positions kept in EditorState.
 */
#include "editor/window_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace okapi::editor {
namespace {

struct PartCase {
  int row, col;
  BorderPart part;
};

// Sets only position and size; the other fields keep their defaults.
EditParams Window(int top_row, int left_col, int rows, int width) {
  EditParams p;
  p.TopRow = static_cast<int16_t>(top_row);
  p.LeftCol = static_cast<int16_t>(left_col);
  p.Rows = static_cast<int16_t>(rows);
  p.Width = static_cast<int16_t>(width);
  return p;
}

void ExpectParts(const EditParams& p, const EditorState& s, const std::vector<PartCase>& cases) {
  const WindowLayout w = LayoutOf(p);
  for (const PartCase& c : cases) {
    EXPECT_EQ(BorderPartAt(w, s, c.row, c.col), c.part) << "row " << c.row << ", col " << c.col;
  }
}

// Text rows 3 to 8 and columns 5 to 24; the line thumb one cell down its track, the column thumb
// two cells along.
TEST(BorderPartAt, EveryPartOfAWindow) {
  EditorState s;
  // The line thumb sits on row 4 + 1 = 5, and the column thumb sits on column 14 + 2 = 16.
  s.VScrollPos = 1;
  s.HScrollPos = 2;
  using enum BorderPart;
  ExpectParts(
      Window(3, 5, 6, 20), s,
      {
          {1, 10, kOutside},    {2, 3, kOutside},      {10, 10, kOutside},    {5, 26, kOutside},
          {2, 4, kTopLeft},     {2, 5, kRuler},        {2, 24, kRuler},       {2, 25, kFullSize},
          {3, 4, kLeftSide},    {8, 4, kLeftSide},     {3, 5, kText},         {8, 24, kText},
          {3, 25, kUpArrow},    {4, 25, kLineTrack},   {5, 25, kLineThumb},   {7, 25, kLineTrack},
          {8, 25, kDownArrow},  {9, 4, kLowerLeft},    {9, 5, kFigures},      {9, 12, kFigures},
          {9, 13, kLeftArrow},  {9, 14, kColumnTrack}, {9, 16, kColumnThumb}, {9, 23, kColumnTrack},
          {9, 24, kRightArrow}, {9, 25, kLowerRight},
      });
}

// The smallest window, 11 columns by 3 rows, still has a one-cell track on each scroll bar.
TEST(BorderPartAt, SmallestWindowKeepsEveryPart) {
  EditorState s;
  using enum BorderPart;
  // Text occupies rows 2 to 4 and columns 2 to 12, so the border is column 13 and row 5. Each
  // scroll bar has a one-cell track between its arrows, at row 3 and at column 11.
  ExpectParts(Window(2, 2, 3, 11), s,
              {
                  {2, 13, kUpArrow},
                  {3, 13, kLineThumb},
                  {4, 13, kDownArrow},
                  {5, 9, kFigures},
                  {5, 10, kLeftArrow},
                  {5, 11, kColumnThumb},
                  {5, 12, kRightArrow},
                  {5, 13, kLowerRight},
              });
}

// The thumbs are measured from the first track cell: 14 + 3 = 17 and 4 + 2 = 6.
TEST(WindowLayout, FiguresAndTracksAlongTheBorder) {
  const WindowLayout w = LayoutOf(Window(3, 5, 6, 20));
  EXPECT_EQ(w.line_figure_col, 5);
  EXPECT_EQ(w.colon_col, 9);
  EXPECT_EQ(w.column_figure_col, 10);
  EXPECT_EQ(w.left_arrow_col, 13);
  EXPECT_EQ(w.column_track_first, 14);
  EXPECT_EQ(w.column_track_last, 23);
  EXPECT_EQ(w.line_track_first, 4);
  EXPECT_EQ(w.line_track_last, 7);
  EXPECT_EQ(ColumnThumbCol(w, 3), 17);
  EXPECT_EQ(LineThumbRow(w, 2), 6);
}

}  // namespace
}  // namespace okapi::editor
