/*
 * Draws the editor window on the screen through the screen, mouse and console objects and keeps
 * the drawn state in EditorState. DrawFrame lays out the border from LayoutOf, gives back the
 * screen cells the window left behind, records the new rectangle and sets RedrawAll. After a key,
 * ApplyScreenWork turns the ScreenWork the key left into at most one partial redraw, or hands the
 * job to RedrawText when a full redraw is asked for. ShowLineFigure and ShowColumnFigure keep the
 * thumb offsets in VScrollPos and HScrollPos, so the next call can erase the old thumb before
 * drawing the new one. The mouse pointer is hidden around each multi-cell drawing pass.
 */
#include "editor/editor_display.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "editor/block_marking.h"
#include "editor/window_layout.h"
#include "ui/keyboard.h"

namespace okapi::editor {

namespace {

constexpr int16_t kBarAttr = 112;
constexpr int16_t kFigureAttr = 63;
constexpr int16_t kFigureColonAttr = 48;
// Passed as an attribute, this value makes the screen write characters only, so the cells keep
// their attributes (for example the block highlight).
constexpr int16_t kCharsOnly = 255;
constexpr int16_t kActivePage = 255;
constexpr int kColumnTrackColumns = 256;  // the horizontal bar spans 256 text columns
constexpr int kScreenColumns = 80;
// The bit of the current cursor start line that SetCursorShape carries over into the new shape.
constexpr uint8_t kCursorOff = 0x20;

constexpr char kDiamond = 4;
constexpr char kUpDown = 18;
constexpr char kUpTriangle = 30;
constexpr char kDownTriangle = 31;
constexpr char kLeftTriangle = 17;
constexpr char kRightTriangle = 16;
constexpr char kThumb = 8;
constexpr char kTrack = static_cast<char>(176);
constexpr char kVertical = static_cast<char>(179);
constexpr char kLowerLeft = static_cast<char>(192);

int16_t I16(int value) {
  return static_cast<int16_t>(value);
}

std::string Cell(char c) {
  return std::string(1, c);
}

// The character a scroll bar shows in a cell of its part of the border.
char BarCell(BorderPart part) {
  switch (part) {
    case BorderPart::kUpArrow:
      return kUpTriangle;
    case BorderPart::kDownArrow:
      return kDownTriangle;
    case BorderPart::kLeftArrow:
      return kLeftTriangle;
    case BorderPart::kRightArrow:
      return kRightTriangle;
    case BorderPart::kLineThumb:
    case BorderPart::kColumnThumb:
      return kThumb;
    default:
      return kTrack;
  }
}
// Screen row of the cursor line; with TopRow 3, TopLine 10 and CurLine 12 the row is 5.
int CursorRow(const EditParams& p) {
  return p.TopRow + p.CurLine - p.TopLine;
}

}  // namespace

// Columns are 1-based and a first_col below 1 counts as 1; for "abcdef" with first_col 3 and width
// 10 the result is "cdef", because substr stops at the line's end.
std::string_view VisiblePart(const std::string& line, int first_col, int width) {
  const auto from = static_cast<size_t>(std::max(first_col, 1) - 1);
  if (from >= line.size() || width <= 0) return {};
  return std::string_view(line).substr(from, static_cast<size_t>(width));
}

// For example, 42 in a field of 5 gives "   42", and 123456 gives "12345".
std::string FigureText(int value, int size) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) >= size) return digits.substr(0, static_cast<size_t>(size));
  return std::string(static_cast<size_t>(size) - digits.size(), ' ') + digits;
}

// A text shorter than the window keeps the thumb at offset 0. Otherwise, with a track of 10 cells'
// travel, CurLine 50 and LastLine 200, the offset is 50*10/200 = 2. The 32-bit product keeps large
// line numbers from overflowing.
int16_t LineThumb(const EditParams& p) {
  if (p.LastLine < p.Rows) return 0;
  const WindowLayout w = LayoutOf(p);
  const int32_t track = w.line_track_last - w.line_track_first;  // the thumb's last offset
  const int32_t t = static_cast<int32_t>(p.CurLine) * track / p.LastLine;
  return I16(std::clamp(t, 0, track));
}

// The track's cells share out the 256 columns. With 59 as the last offset and CurCol 128, the
// offset is 60*128/256 = 30; a CurCol of 256 would give 60, which the clamp brings back to 59.
int16_t ColumnThumb(const EditParams& p) {
  const WindowLayout w = LayoutOf(p);
  const int32_t track = w.column_track_last - w.column_track_first;  // the thumb's last offset
  const int32_t t = (track + 1) * p.CurCol / kColumnTrackColumns;
  return I16(std::clamp(t, 0, track));
}

// The rectangle is first clipped to the screen; an empty result draws nothing. The saved buffer
// holds rows of 80 cells, so row 2, column 1 is index 80. Cells past the buffer's end come back as
// 0.
void EditorDisplay::RestoreSaved(const EditorState& s, int r1, int c1, int r2, int c2) {
  r1 = std::max(r1, 1);
  c1 = std::max(c1, 1);
  r2 = std::min<int>(r2, s.ScreenRows);
  c2 = std::min(c2, kScreenColumns);
  if (r1 > r2 || c1 > c2) return;
  std::vector<int16_t> cells;
  for (int row = r1; row <= r2; ++row) {
    for (int col = c1; col <= c2; ++col) {
      const auto at = static_cast<size_t>((row - 1) * kScreenColumns + (col - 1));
      cells.push_back(at < s.ScreenSaveBuffer.size() ? s.ScreenSaveBuffer[at] : int16_t{0});
    }
  }
  screen_.ScreenRestore(I16(r1), I16(c1), I16(r2), I16(c2), cells);
}

void EditorDisplay::DrawFrame(Editor& ed) {
  auto& p = ed.p;
  auto& s = ed.s;
  const WindowLayout w = LayoutOf(p);
  const int top = w.top;
  const int bottom = w.bottom;
  const int left = w.left;
  const int right = w.right;
  // When the rectangle grows past the old one at the top or bottom, a view that runs beyond
  // ArrayTop is pulled back so ArrayTop sits on the last row; for example ArrayTop 100 with 20
  // rows gives TopLine 81 (never below 1).
  if ((top < s.OuterTop || bottom > s.OuterBottom) && p.TopLine + p.Rows - 1 > s.ArrayTop) {
    p.TopLine = I16(std::max(1, s.ArrayTop - p.Rows + 1));
  }
  // The strips of the old rectangle that the new one no longer covers, each across the whole
  // old rectangle.
  if (s.OuterBottom > bottom) RestoreSaved(s, bottom + 1, s.OuterLeft, s.OuterBottom, s.OuterRight);
  if (s.OuterRight > right) RestoreSaved(s, s.OuterTop, right + 1, s.OuterBottom, s.OuterRight);
  if (s.OuterTop < top) RestoreSaved(s, s.OuterTop, s.OuterLeft, top - 1, s.OuterRight);
  if (s.OuterLeft < left) RestoreSaved(s, s.OuterTop, s.OuterLeft, s.OuterBottom, left - 1);
  // The new rectangle becomes the "old" one for the next call's comparison.
  s.OuterTop = I16(top);
  s.OuterLeft = I16(left);
  s.OuterBottom = I16(bottom);
  s.OuterRight = I16(right);
  // LineBuffer is sized to the window width; RedrawCursorLine reuses it.
  s.LineBuffer.assign(static_cast<size_t>(p.Width), ' ');
  // The fresh bars are drawn from these zero offsets, so the next figure update erases the track
  // cell at 0 before it draws the real thumb.
  s.VScrollPos = 0;
  s.HScrollPos = 0;

  mouse_.MouseHide();
  screen_.PrintAt(Cell(kDiamond), I16(top), I16(left), s.FrameAttr);
  screen_.PrintAt(RulerText(s, p.FirstCol, p.Width), I16(top), p.LeftCol, kBarAttr);
  screen_.PrintAt(Cell(kUpDown), I16(top), I16(right), s.FrameAttr);
  // Between the arrow rows, the left side gets a vertical line and the right side gets the line
  // scroll bar, one cell per row.
  for (int row = w.up_arrow_row; row <= w.down_arrow_row; ++row) {
    screen_.PrintAt(Cell(kVertical), I16(row), I16(left), s.FrameAttr);
    screen_.PrintAt(Cell(BarCell(BorderPartAt(w, s, row, right))), I16(row), I16(right), kBarAttr);
  }
  screen_.PrintAt(Cell(kLowerLeft), I16(bottom), I16(left), s.FrameAttr);
  // The figure fields are drawn blank here; ShowLineFigure and ShowColumnFigure fill in the
  // digits.
  screen_.PrintAt(std::string(kLineFigureSize, ' '), I16(bottom), I16(w.line_figure_col),
                  kFigureAttr);
  screen_.PrintAt(":", I16(bottom), I16(w.colon_col), kFigureColonAttr);
  screen_.PrintAt(std::string(kColumnFigureSize, ' '), I16(bottom), I16(w.column_figure_col),
                  kFigureAttr);
  std::string bar;
  for (int col = w.left_arrow_col; col <= w.right_arrow_col; ++col) {
    bar += BarCell(BorderPartAt(w, s, bottom, col));
  }
  screen_.PrintAt(bar, I16(bottom), I16(w.left_arrow_col), kBarAttr);
  screen_.PrintAt(Cell(kDiamond), I16(bottom), I16(right), s.FrameAttr);
  mouse_.MouseShow();

  // These values now describe what the frame shows: no figures yet, and a ruler drawn from
  // FirstCol.
  s.shown_line = 0;
  s.shown_col = 0;
  s.ruler_first_col = p.FirstCol;
  s.RedrawAll = true;
  // Only the upper bounds are enforced here, so the cursor cannot end up below or to the right of
  // a window that has shrunk.
  p.CurLine = std::min(p.CurLine, I16(p.TopLine + p.Rows - 1));
  p.CurCol = std::min(p.CurCol, I16(p.FirstCol + p.Width - 1));
}

// Each text row gets up to three attribute fills: text attribute left of the block, highlight on
// it, text attribute right of it. The block's columns are first clipped to the visible ones. For
// example, with FirstCol 1, Width 60, LeftCol 2 and a block over columns 10..20, the fills cover
// screen columns 2..10, 11..21 and 22..61.
void EditorDisplay::PaintBlock(Editor& ed) {
  UpdateBlockExtent(ed);
  const auto& p = ed.p;
  const int16_t normal = p.TextAttr;
  const int16_t highlight = ed.s.HighlightAttr;
  const int last_col = p.FirstCol + p.Width - 1;
  const auto right = I16(p.LeftCol + p.Width - 1);
  auto screen_col = [&p](int col) { return I16(p.LeftCol + col - p.FirstCol); };
  for (int k = 0; k < p.Rows; ++k) {
    const auto row = I16(p.TopRow + k);
    auto [first, last] = BlockColumnsOnLine(ed, p.TopLine + k);
    first = std::max<int>(first, p.FirstCol);
    last = std::min(last, last_col);
    if (first > last) {
      screen_.FillAttr(row, p.LeftCol, row, right, normal);
      continue;
    }
    if (first > p.FirstCol)
      screen_.FillAttr(row, p.LeftCol, row, I16(screen_col(first) - 1), normal);
    screen_.FillAttr(row, screen_col(first), row, screen_col(last), highlight);
    if (last < last_col) screen_.FillAttr(row, I16(screen_col(last) + 1), row, right, normal);
  }
}

void EditorDisplay::DrawTextBlock(const Editor& ed, int first_line, int rows, int first_col,
                                  int width, int16_t attr) {
  if (width <= 0) return;
  // GetCursor returns 0-based positions, so callers must Locate the screen cursor at the block's
  // top-left cell before calling.
  const auto cursor = machine_.video.GetCursor(machine_.video.GetMode().bh_page);
  const int row = cursor.dh_row + 1;
  const int col = cursor.dl_column + 1;
  std::string text;
  for (int k = 0; k < rows; ++k) {
    text.assign(VisiblePart(ed.Line(first_line + k), first_col, width));
    // The blank padding overwrites whatever the old, longer line left in the cells past a shorter
    // line's end.
    text.resize(static_cast<size_t>(width), ' ');
    screen_.PrintAt(text, I16(row + k), I16(col), attr);
  }
}

void EditorDisplay::RedrawCursorLine(Editor& ed, int16_t attr) {
  auto& buffer = ed.s.LineBuffer;
  buffer.assign(VisiblePart(ed.Line(ed.p.CurLine), ed.p.FirstCol, ed.p.Width));
  // A negative width leaves the buffer empty instead of producing a huge size.
  buffer.resize(static_cast<size_t>(std::max<int16_t>(ed.p.Width, 0)), ' ');
  console_.HideCursor();
  Locate(CursorRow(ed.p), ed.p.LeftCol);
  screen_.PrintAtCursor(buffer, attr);
}

// A tail that starts right of the window has no cells to draw.
void EditorDisplay::RedrawTail(const Editor& ed, int from_col) {
  const auto& p = ed.p;
  // The tail runs to the window's right edge; for example FirstCol 1, Width 60 and from_col 45
  // give 16 cells. Only the line's existing characters in that range are printed.
  const int length = p.FirstCol + p.Width - from_col;
  if (length <= 0 || from_col < p.FirstCol) return;
  Locate(CursorRow(p), p.LeftCol + from_col - p.FirstCol);
  screen_.PrintAtCursor(VisiblePart(ed.Line(p.CurLine), from_col, length), p.TextAttr);
}

void EditorDisplay::ShowLineFigure(Editor& ed) {
  auto& p = ed.p;
  console_.HideCursor();
  const WindowLayout w = LayoutOf(p);
  screen_.PrintAt(FigureText(p.CurLine, kLineFigureSize), I16(w.bottom), I16(w.line_figure_col),
                  kFigureAttr);
  const int16_t t = LineThumb(p);
  const auto column = I16(w.right);
  // The old thumb cell is turned back into track before the new thumb is drawn, so the thumb stays
  // visible when the offset has not changed.
  screen_.PrintAt(Cell(kTrack), I16(LineThumbRow(w, ed.s.VScrollPos)), column, kBarAttr);
  screen_.PrintAt(Cell(kThumb), I16(LineThumbRow(w, t)), column, kBarAttr);
  ed.s.VScrollPos = t;
  ed.s.shown_line = p.CurLine;
}

void EditorDisplay::ShowColumnFigure(Editor& ed) {
  auto& p = ed.p;
  console_.HideCursor();
  const WindowLayout w = LayoutOf(p);
  const auto row = I16(w.bottom);
  screen_.PrintAt(FigureText(p.CurCol, kColumnFigureSize), row, I16(w.column_figure_col),
                  kFigureAttr);
  const int16_t t = ColumnThumb(p);
  // The same erase-then-draw order as the line bar, here along the bottom border row.
  screen_.PrintAt(Cell(kTrack), row, I16(ColumnThumbCol(w, ed.s.HScrollPos)), kBarAttr);
  screen_.PrintAt(Cell(kThumb), row, I16(ColumnThumbCol(w, t)), kBarAttr);
  ed.s.HScrollPos = t;
  ed.s.shown_col = p.CurCol;
}

void EditorDisplay::UpdateRuler(Editor& ed) {
  auto& p = ed.p;
  console_.HideCursor();
  Locate(LayoutOf(p).top, p.LeftCol);
  // The ruler is drawn in the top border row, starting over the text area's first column.
  screen_.PrintAtCursor(RulerText(ed.s, p.FirstCol, p.Width), kBarAttr);
  ed.s.ruler_first_col = p.FirstCol;
}

// Rows that came into view at the top are drawn in the text attribute, the lowest first; rows
// that came in at the bottom keep the attributes the scroll left there.
void EditorDisplay::ScrollRows(Editor& ed, int d) {
  // The caller has already moved TopLine. With d = 2 and 20 rows, the area scrolls up two rows,
  // and lines TopLine+18 and TopLine+19 are written, characters only, into the two bottom rows.
  const auto& p = ed.p;
  const auto bottom = I16(p.TopRow + p.Rows - 1);
  const auto right = I16(p.LeftCol + p.Width - 1);
  mouse_.MouseHide();
  if (d > 0) {
    screen_.ScrollRectUp(p.TopRow, p.LeftCol, bottom, right, I16(d), kActivePage);
    for (int k = 1; k <= d; ++k) {
      screen_.PrintAt(VisiblePart(ed.Line(p.TopLine + p.Rows - k), p.FirstCol, p.Width),
                      I16(p.TopRow + p.Rows - k), p.LeftCol, kCharsOnly);
    }
  } else {
    screen_.ScrollRectDown(p.TopRow, p.LeftCol, bottom, right, I16(-d), kActivePage);
    for (int k = -d - 1; k >= 0; --k) {
      screen_.PrintAt(VisiblePart(ed.Line(p.TopLine + k), p.FirstCol, p.Width), I16(p.TopRow + k),
                      p.LeftCol, p.TextAttr);
    }
  }
  mouse_.MouseShow();
}

void EditorDisplay::ScrollColumns(Editor& ed, int d) {
  const auto& p = ed.p;
  const auto bottom = I16(p.TopRow + p.Rows - 1);
  const auto right = I16(p.LeftCol + p.Width - 1);
  mouse_.MouseHide();
  // A positive d shifts the contents left and draws the d text columns that enter at the right
  // edge. With Width 60 and d = 1, the cursor goes to screen column LeftCol+59 and one column is
  // drawn, starting at text column FirstCol+59.
  if (d > 0) {
    screen_.ScrollRectLeft(p.TopRow, p.LeftCol, bottom, right, I16(d), kActivePage);
    Locate(p.TopRow, p.LeftCol + p.Width - d);
    DrawTextBlock(ed, p.TopLine, p.Rows, p.FirstCol + p.Width - d, d, kCharsOnly);
  } else {
    screen_.ScrollRectRight(p.TopRow, p.LeftCol, bottom, right, I16(-d), kActivePage);
    Locate(p.TopRow, p.LeftCol);
    DrawTextBlock(ed, p.TopLine, p.Rows, p.FirstCol, -d, kCharsOnly);
  }
  mouse_.MouseShow();
}

void EditorDisplay::ApplyScreenWork(Editor& ed) {
  ScreenWork& work = ed.s.work;
  // A flash row is highlighted across the window and held for one tick.
  if (work.flash_row != 0) {
    screen_.FillAttr(work.flash_row, ed.p.LeftCol, work.flash_row,
                     I16(ed.p.LeftCol + ed.p.Width - 1), ed.s.HighlightAttr);
    ui::DelayTicks(machine_, 1);
  }
  // At most one partial redraw runs, in this order: row scroll, column scroll, cursor line, tail.
  // A scroll as large as the window is promoted to a full redraw.
  if (!ed.s.RedrawAll) {
    const int rows = work.scroll_rows;
    const int columns = work.scroll_columns;
    // A drag into a corner scrolls both ways at once: the whole area is drawn afresh.
    if (std::abs(rows) >= ed.p.Rows || std::abs(columns) >= ed.p.Width ||
        (rows != 0 && columns != 0)) {
      ed.s.RedrawAll = true;
    } else if (rows != 0) {
      ScrollRows(ed, rows);
    } else if (columns != 0) {
      ScrollColumns(ed, columns);
    } else if (work.cursor_line) {
      RedrawCursorLine(ed, work.cursor_line_attr);
    } else if (work.tail_col != 0) {
      RedrawTail(ed, work.tail_col);
    }
  }
  // The work is cleared even when a full redraw follows, so the next key starts from an empty
  // record.
  work = ScreenWork{};
}

void EditorDisplay::RedrawText(Editor& ed) {
  console_.HideCursor();
  Locate(ed.p.TopRow, ed.p.LeftCol);
  mouse_.MouseHide();
  DrawTextBlock(ed, ed.p.TopLine, ed.p.Rows, ed.p.FirstCol, ed.p.Width, ed.p.TextAttr);
  mouse_.MouseShow();
}

void EditorDisplay::PlaceCursor(const Editor& ed) {
  // The screen column is LeftCol plus the cursor's offset from the window's first text column; for
  // example LeftCol 2, FirstCol 41 and CurCol 45 give column 6.
  Locate(CursorRow(ed.p), ed.p.LeftCol + ed.p.CurCol - ed.p.FirstCol);
  console_.ShowCursor();
}

void EditorDisplay::SetCursorShape(const EditorState& s, int16_t mode) {
  const int bottom = s.CursorBottomLine;
  const int start = mode == kInsert ? bottom / 2 - 1 : bottom - 1;
  const auto cursor = machine_.video.GetCursor(machine_.video.GetMode().bh_page);
  const auto hidden = static_cast<uint8_t>(cursor.ch_start & kCursorOff);
  machine_.video.SetCursorShape(static_cast<uint8_t>(start | hidden), static_cast<uint8_t>(bottom));
}

}  // namespace okapi::editor
