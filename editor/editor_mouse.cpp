#include "editor/editor_mouse.h"

#include <algorithm>

#include "editor/block_marking.h"
#include "editor/cursor_movement.h"
#include "editor/window_layout.h"
#include "platform/pc_keys.h"
#include "ui/keyboard.h"

namespace okapi::editor {

namespace {

namespace keys = platform::keys;

constexpr int16_t kLeftButton = 1;
constexpr int kCellWidth = 8;
constexpr int kScreenColumns = 80;
constexpr int kMinRows = 3;
constexpr int kMinWidth = 11;
constexpr int kFullWidth = 78;
constexpr int kColumnTrackColumns = 256;  // the horizontal bar spans 256 text columns
// The top-left corner stops where the smallest window still fits left of the right edge.
constexpr int kTopLeftLastColumn = kScreenColumns - kMinWidth;
// How many ticks an arrow icon waits after its first step, and between later steps.
constexpr int16_t kFirstRepeatDelay = 6;
constexpr int16_t kRepeatDelay = 1;

enum DragModes : int16_t {
  kNoGrab = 0,
  kText = 1,
  kLineDiamond = 2,
  kColumnDiamond = 3,
  kLowerRight = 4,
  kTopLeft = 5,
  kArrow = 7,
  kMove = 8,
  kFullSize = 9,
};

int16_t I16(int value) {
  return static_cast<int16_t>(value);
}

// The view may not reach past the array's end; the cursor stays inside the window.
void KeepViewInArray(Editor& ed) {
  EnsureCursorVisible(ed);
  auto& p = ed.p;
  const int last_top = std::max(1, ed.s.ArrayTop - p.Rows + 1);
  if (p.TopLine > last_top) {
    p.TopLine = I16(last_top);
    ed.s.RedrawAll = true;
  }
}

// One step of the arrow icon or column track under the pointer: moves the view a line or a
// column (a window's width for the track), the cursor along with it where the view leaves it
// behind. False when the view was already at that end, or the part scrolls nothing.
bool ScrollStep(Editor& ed, BorderPart part, const WindowLayout& w) {
  auto& p = ed.p;
  const int last_first = kColumnTrackColumns - p.Width;
  switch (part) {
    case BorderPart::kUpArrow:
      if (p.TopLine <= 1) return false;
      --p.TopLine;
      p.CurLine = std::min(p.CurLine, I16(p.TopLine + p.Rows - 1));
      return true;
    case BorderPart::kDownArrow:
      if (p.TopLine >= ed.s.ArrayTop - p.Rows + 1) return false;
      ++p.TopLine;
      p.CurLine = std::max(p.CurLine, p.TopLine);
      return true;
    case BorderPart::kLeftArrow:
      if (p.FirstCol <= 1) return false;
      --p.FirstCol;
      p.CurCol = std::min(p.CurCol, I16(p.FirstCol + p.Width - 1));
      return true;
    case BorderPart::kRightArrow:
      if (p.FirstCol >= last_first) return false;
      ++p.FirstCol;
      p.CurCol = std::max(p.CurCol, p.FirstCol);
      return true;
    case BorderPart::kColumnTrack:
      if (p.MouseCol < ColumnThumbCol(w, ed.s.HScrollPos)) {
        p.FirstCol = I16(std::max(p.FirstCol - p.Width, 1));
        p.CurCol = I16(std::max(p.CurCol - p.Width, 1));
      } else {
        p.FirstCol = I16(std::min(p.FirstCol + p.Width, last_first));
        p.CurCol = I16(std::min(p.CurCol + p.Width, last_first));
      }
      return true;
    default:
      return false;
  }
}

// What a press on a part of the window takes hold of. The tracks are paged while the button is
// held and the corner and the figures do nothing, so they take nothing; a line diamond only
// when the text is longer than the window.
int16_t GrabOf(BorderPart part, const EditParams& p) {
  switch (part) {
    case BorderPart::kText:
      return kText;
    case BorderPart::kUpArrow:
    case BorderPart::kDownArrow:
    case BorderPart::kLeftArrow:
    case BorderPart::kRightArrow:
      return kArrow;
    case BorderPart::kLineThumb:
      return p.Rows < p.LastLine ? kLineDiamond : kNoGrab;
    case BorderPart::kColumnThumb:
      return kColumnDiamond;
    case BorderPart::kLeftSide:
    case BorderPart::kRuler:
      return kMove;
    case BorderPart::kLowerRight:
      return kLowerRight;
    case BorderPart::kTopLeft:
      return kTopLeft;
    case BorderPart::kFullSize:
      return kFullSize;
    default:
      return kNoGrab;
  }
}

}  // namespace

void EditorMouse::Reset(EditorState& s) {
  s.grab = MouseGrab{};
}

void EditorMouse::PollMouse(Editor& ed, KeyString& key) {
  auto& p = ed.p;
  auto& g = ed.s.grab;
  int16_t status = 0, count = 0, x = 0, y = 0;
  mouse_.MousePresses(kLeftButton, status, count, x, y);
  p.MouseClicks = count;
  if (g.ignore_until_release) {
    if (count == 0 && status != 0) return;
    g.ignore_until_release = false;
  }
  if (count > 0 || status != 0) {
    if (count == 0) {
      int16_t buttons = 0;
      mouse_.MouseState(x, y, buttons);
    }
    p.MouseRow = I16(y / ed.s.MouseCellHeight + 1);
    p.MouseCol = I16(x / kCellWidth + 1);
    const int16_t line = p.CurLine;
    if (count > 0) {
      MousePress(ed, key);
    } else {
      MouseDrag(ed, key);
    }
    g.LastMouseRow = p.MouseRow;
    g.LastMouseCol = p.MouseCol;
    // The loop trims an edited line when a key takes the cursor off it; the mouse does the same.
    if (p.CurLine != line && ed.s.LineDirty) {
      if (line >= 1 && line <= ed.s.ArrayTop) TrimTrailingBlanks(ed.MutableLine(line));
      ed.s.LineDirty = false;
    }
  } else if (g.DragActive) {
    g.DragMode = kNoGrab;
    mouse_.MouseLimits(1, 1, ed.s.ScreenRows, kScreenColumns);
    g.LastMouseRow = g.LastMouseCol = -1;
    g.DragActive = false;
  }
}

void EditorMouse::MousePress(Editor& ed, KeyString& key) {
  auto& p = ed.p;
  auto& g = ed.s.grab;
  const BorderPart part = BorderPartAt(LayoutOf(p), ed.s, p.MouseRow, p.MouseCol);
  g.DragActive = true;
  g.RepeatDelay = 0;
  g.DragMode = GrabOf(part, p);
  if (part == BorderPart::kOutside) return;
  ConfineGrab(ed);
  if (g.DragMode == kText) PressInText(ed, key);
  p.MouseClicks = 0;
}

void EditorMouse::ConfineGrab(const Editor& ed) {
  const auto& p = ed.p;
  const auto& g = ed.s.grab;
  const int16_t row = p.MouseRow;
  const int16_t col = p.MouseCol;
  const WindowLayout w = LayoutOf(p);
  const int16_t usable_top = I16(g.ReservedTopRows + 1);
  const int16_t usable_bottom = I16(ed.s.ScreenRows - g.ReservedBottomRows);
  switch (g.DragMode) {
    case kText:
      mouse_.MouseLimits(I16(w.top), I16(w.left), I16(w.bottom), I16(w.right));
      break;
    case kArrow:
      mouse_.MouseLimits(row, col, row, col);
      break;
    case kLineDiamond:
      mouse_.MouseLimits(I16(w.line_track_first), col, I16(w.line_track_last), col);
      break;
    case kColumnDiamond:
      mouse_.MouseLimits(row, I16(w.column_track_first), row, I16(w.column_track_last));
      break;
    case kMove:
      ConfineForMove(ed);
      break;
    case kLowerRight:
    case kTopLeft:
      mouse_.MouseLimits(usable_top, 1, usable_bottom, kScreenColumns);
      break;
    default:
      break;
  }
}

void EditorMouse::PressInText(Editor& ed, KeyString& key) {
  auto& p = ed.p;
  p.CurLine = I16(std::min(p.MouseRow - p.TopRow + p.TopLine, static_cast<int>(ed.s.ArrayTop)));
  p.CurLine = std::max<int16_t>(p.CurLine, 1);
  p.CurCol = I16(p.MouseCol - p.LeftCol + p.FirstCol);
  if (!ed.s.mark.Marking) {
    key = kMouseMoveKey;
    SetAnchor(ed);
  } else {
    key = kMouseStopKey;
  }
}

void EditorMouse::ConfineForMove(const Editor& ed) {
  const auto& p = ed.p;
  const auto& g = ed.s.grab;
  const WindowLayout w = LayoutOf(p);
  const int down = p.MouseRow - w.top;  // the pointer's cell within the window
  const int across = p.MouseCol - w.left;
  const int height = w.bottom - w.top + 1;
  const int width = w.right - w.left + 1;
  const int r1 = g.ReservedTopRows + 1 + down;
  const int r2 = ed.s.ScreenRows - g.ReservedBottomRows - height + 1 + down;
  const int c1 = 1 + across;
  const int c2 = kScreenColumns - width + 1 + across;
  mouse_.MouseLimits(I16(r1), I16(c1), I16(std::max(r1, r2)), I16(std::max(c1, c2)));
}

void EditorMouse::MouseDrag(Editor& ed, KeyString& key) {
  const auto& p = ed.p;
  const auto& g = ed.s.grab;
  const bool moved = p.MouseRow != g.LastMouseRow || p.MouseCol != g.LastMouseCol;
  switch (g.DragMode) {
    case kText:
      DragText(ed, key);
      break;
    case kLineDiamond:
      DragLineDiamond(ed, key);
      break;
    case kColumnDiamond:
      DragColumnDiamond(ed, key);
      break;
    case kLowerRight:
      if (!moved) return;
      ResizeByLowerRight(ed);
      key = kMouseMoveKey;
      break;
    case kTopLeft:
      if (!moved) return;
      ResizeByTopLeft(ed);
      key = kMouseMoveKey;
      break;
    case kMove:
      if (!moved) return;
      MoveWindow(ed);
      key = kMouseMoveKey;
      break;
    case kFullSize:
      FullSize(ed);
      key = kMouseMoveKey;
      break;
    default:
      ArrowRepeat(ed, key);
      break;
  }
}

void EditorMouse::DragText(Editor& ed, KeyString& key) {
  auto& p = ed.p;
  auto& g = ed.s.grab;
  if (p.MouseRow != g.LastMouseRow || p.MouseCol != g.LastMouseCol) {
    if (!ed.s.mark.Marking) StartMarking(ed);
    const int last_line = std::min(p.TopLine + p.Rows - 1, static_cast<int>(ed.s.ArrayTop));
    p.CurLine = I16(std::clamp(p.MouseRow - p.TopRow + p.TopLine, static_cast<int>(p.TopLine),
                               std::max<int>(last_line, p.TopLine)));
    p.CurCol = I16(std::clamp(p.MouseCol - p.LeftCol + p.FirstCol, static_cast<int>(p.FirstCol),
                              p.FirstCol + p.Width - 1));
    key = kMouseMoveKey;
  }
  // Against an edge the text scrolls and the block grows by one line or column per tick.
  const int32_t now = ui::TickCount(machine_);
  const WindowLayout w = LayoutOf(p);
  const bool on_edge = p.MouseRow == w.top || p.MouseRow == w.bottom || p.MouseCol == w.left ||
                       p.MouseCol == w.right;
  if (!on_edge || now == g.RepeatTime) return;
  if (p.MouseRow == w.top) {
    p.CurLine = I16(p.TopLine - 1);
    LineUp(ed);
  } else if (p.MouseRow == w.bottom) {
    p.CurLine = I16(p.TopLine + p.Rows);
    LineDown(ed);
  }
  if (p.MouseCol == w.right) {
    p.CurCol = I16(p.FirstCol + p.Width);
    ColumnRight(ed);
  } else if (p.MouseCol == w.left) {
    p.CurCol = I16(p.FirstCol - 1);
    ColumnLeft(ed);
  }
  key = kMouseMoveKey;
  g.RepeatTime = now;
}

// The diamond's place on the track stands for a line of the text, worked out in 32 bits.
void EditorMouse::DragLineDiamond(Editor& ed, KeyString& key) {
  auto& p = ed.p;
  const auto& g = ed.s.grab;
  if (p.MouseRow == g.LastMouseRow) return;
  const WindowLayout w = LayoutOf(p);
  // A window of 3 rows has a one-cell track.
  const int32_t span = std::max(w.line_track_last - w.line_track_first, 1);
  const int32_t line =
      static_cast<int32_t>(p.MouseRow - w.line_track_first) * p.LastLine / span + 1;
  p.CurLine = I16(std::clamp<int32_t>(line, 1, std::max<int32_t>(p.LastLine, 1)));
  if (p.MouseRow > g.LastMouseRow) {
    const int highest = std::max(p.TopLine, p.CurLine);
    p.TopLine = I16(std::max(1, std::min(highest, p.LastLine - p.Rows + 2)));
  } else {
    p.TopLine = I16(std::max(1, std::min<int>(p.TopLine, p.CurLine - p.Rows + 1)));
  }
  KeepViewInArray(ed);
  key = kMouseMoveKey;
  ed.s.RedrawAll = true;
}

// The horizontal track spans 256 columns, worked out in 16 bits.
void EditorMouse::DragColumnDiamond(Editor& ed, KeyString& key) {
  auto& p = ed.p;
  const auto& g = ed.s.grab;
  if (p.MouseCol == g.LastMouseCol) return;
  const WindowLayout w = LayoutOf(p);
  const int16_t span = I16(std::max(w.column_track_last - w.column_track_first + 1, 1));
  const auto col = I16(I16(p.MouseCol - w.column_track_first) * kColumnTrackColumns / span + 1);
  p.CurCol = std::max<int16_t>(col, 1);
  const int last_first = kColumnTrackColumns - p.Width;
  if (p.MouseCol > g.LastMouseCol) {
    p.FirstCol = I16(std::max(1, std::min<int>(std::max(p.FirstCol, p.CurCol), last_first)));
  } else {
    p.FirstCol = I16(std::max(1, std::min<int>(p.FirstCol, p.CurCol - p.Width + 1)));
  }
  KeepViewInArray(ed);
  key = kMouseMoveKey;
  ed.s.RedrawAll = true;
}

// The corner follows the pointer; below 11 x 3 the whole window moves instead. The rows are
// worked out again once the top row has moved, so the bottom border stays under the pointer.
void EditorMouse::ResizeByLowerRight(Editor& ed) {
  auto& p = ed.p;
  const auto& g = ed.s.grab;
  p.Width = I16(std::max(p.MouseCol - p.LeftCol, kMinWidth));
  p.LeftCol = I16(std::max(p.MouseCol - p.Width, 2));
  p.Width = I16(std::max(p.MouseCol - p.LeftCol, kMinWidth));
  p.Rows = I16(std::max(p.MouseRow - p.TopRow, kMinRows));
  p.TopRow = I16(std::max(p.MouseRow - p.Rows, g.ReservedTopRows + 2));
  p.Rows = I16(std::max(p.MouseRow - p.TopRow, kMinRows));
  Redraw(ed);
}

// The corner follows the pointer while the opposite corner stays.
void EditorMouse::ResizeByTopLeft(Editor& ed) {
  auto& p = ed.p;
  const auto& s = ed.s;
  const int right = s.OuterRight;
  const int bottom = s.OuterBottom;
  p.LeftCol = I16(std::min(p.MouseCol + 1, kTopLeftLastColumn));
  p.Width = I16(std::max(right - p.LeftCol, kMinWidth));
  p.TopRow = I16(std::min(p.MouseRow + 1, s.ScreenRows - s.grab.ReservedBottomRows - kMinRows));
  p.Rows = I16(std::max(bottom - p.TopRow, kMinRows));
  Redraw(ed);
}

void EditorMouse::MoveWindow(Editor& ed) {
  auto& p = ed.p;
  const auto& g = ed.s.grab;
  p.LeftCol = I16(p.LeftCol + p.MouseCol - g.LastMouseCol);
  p.TopRow = I16(p.TopRow + p.MouseRow - g.LastMouseRow);
  Redraw(ed);
}

void EditorMouse::FullSize(Editor& ed) {
  auto& p = ed.p;
  const auto& g = ed.s.grab;
  p.LeftCol = 2;
  p.Width = kFullWidth;
  p.TopRow = I16(g.ReservedTopRows + 2);
  p.Rows = I16(ed.s.ScreenRows - g.ReservedBottomRows - p.TopRow);
  Redraw(ed);
}

// Whatever the pointer did, the border stays within the rows and columns the window may use:
// off the reserved rows and inside the screen.
void EditorMouse::Redraw(Editor& ed) {
  auto& p = ed.p;
  const auto& g = ed.s.grab;
  const int first_row = g.ReservedTopRows + 2;                    // the text's first row
  const int border_row = ed.s.ScreenRows - g.ReservedBottomRows;  // the bottom border's lowest row
  p.Rows = I16(std::clamp<int>(p.Rows, kMinRows, border_row - first_row));
  p.Width = I16(std::clamp<int>(p.Width, kMinWidth, kFullWidth));
  p.TopRow = I16(std::clamp<int>(p.TopRow, first_row, border_row - p.Rows));
  p.LeftCol = I16(std::clamp<int>(p.LeftCol, 2, kScreenColumns - p.Width));
  display_.DrawFrame(ed);
}

void EditorMouse::ArrowRepeat(Editor& ed, KeyString& key) {
  auto& p = ed.p;
  auto& g = ed.s.grab;
  const int32_t now = ui::TickCount(machine_);
  // A counter below the last repeat has wrapped at midnight.
  if (!(g.RepeatTime + g.RepeatDelay < now || now < g.RepeatTime)) return;
  g.RepeatDelay = g.DragMode == kArrow ? kFirstRepeatDelay : kRepeatDelay;
  if (g.DragMode == kArrow) g.DragMode = kNoGrab;
  g.RepeatTime = now;
  const WindowLayout w = LayoutOf(p);
  const BorderPart part = BorderPartAt(w, ed.s, p.MouseRow, p.MouseCol);
  if (part == BorderPart::kLineTrack) {
    key = keys::String(p.MouseRow < LineThumbRow(w, ed.s.VScrollPos) ? keys::kPgUp : keys::kPgDn);
    return;
  }
  // The column track pages a window's width once per tick, not after the arrows' pause.
  if (part == BorderPart::kColumnTrack) --g.RepeatTime;
  if (ScrollStep(ed, part, w)) {
    KeepViewInArray(ed);
    key = kMouseMoveKey;
    ed.s.RedrawAll = true;
  }
}

}  // namespace okapi::editor
