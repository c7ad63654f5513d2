/*
 * Builds a terminal frame from emulated memory: the active page's cells are copied, the mouse
 * pointer is drawn into its cell through its masks, and the active page's BIOS cursor sets the
 * cursor's place, visibility and shape. Two FrameSource reads compare equal only when page
 * address, pointer and cursor all match.
 */
#include "platform/host/frame.h"

#include <cstddef>

#include "platform/bios_data_area.h"

namespace okapi::platform::host {

namespace {

// Bit 5 of the cursor start line turns the cursor off.
constexpr uint8_t kCursorHiddenBit = 0x20;

void DrawPointer(const MousePointer& pointer, Frame& frame) {
  // Pointer coordinates are pixels, 8 per cell: x 100, y 20 lands in row 2, column 12, both
  // counted from 0.
  if (!pointer.visible || pointer.x < 0 || pointer.y < 0) return;
  const int row = pointer.y / 8;
  const int column = pointer.x / 8;
  if (row >= kScreenRows || column >= kScreenColumns) return;
  Cell& cell = frame.At(row, column);
  const uint16_t word = static_cast<uint16_t>(cell.character | cell.attribute << 8);
  // The cell's word, attribute in the high byte, is ANDed with the screen mask and then XORed with
  // the cursor mask.
  const uint16_t shown = static_cast<uint16_t>((word & pointer.screen_mask) ^ pointer.cursor_mask);
  cell = {static_cast<uint8_t>(shown), static_cast<uint8_t>(shown >> 8)};
}

}  // namespace

bool FrameSource::operator==(const FrameSource& other) const {
  return page_linear == other.page_linear && pointer.visible == other.pointer.visible &&
         pointer.x == other.pointer.x && pointer.y == other.pointer.y &&
         pointer.screen_mask == other.pointer.screen_mask &&
         pointer.cursor_mask == other.pointer.cursor_mask && cursor.dh_row == other.cursor.dh_row &&
         cursor.dl_column == other.cursor.dl_column && cursor.ch_start == other.cursor.ch_start &&
         cursor.cl_end == other.cursor.cl_end;
}

FrameSource ReadFrameSource(Machine& machine) {
  const uint8_t active = machine.memory.Byte(Linear(bda::kSegment, bda::kActivePage));
  return {.page_linear = machine.video.ActivePageLinear(),
          .pointer = machine.mouse.Pointer(),
          .cursor = machine.video.GetCursor(active)};
}

Frame ComposeFrame(Machine& machine) {
  Frame frame;
  // A cell is laid out as in video memory: character byte, then attribute byte.
  static_assert(offsetof(Cell, attribute) == 1);
  machine.memory.CopyOut(machine.video.ActivePageLinear(), frame.cells.data(), sizeof frame.cells);
  DrawPointer(machine.mouse.Pointer(), frame);

  const uint8_t active = machine.memory.Byte(Linear(bda::kSegment, bda::kActivePage));
  const CursorRegs cursor = machine.video.GetCursor(active);
  const uint8_t start = cursor.ch_start & 0x1F;
  const uint8_t end = cursor.cl_end & 0x1F;
  frame.cursor_row = cursor.dh_row;
  frame.cursor_column = cursor.dl_column;
  frame.cursor_visible = !(cursor.ch_start & kCursorHiddenBit) && cursor.dh_row < kScreenRows &&
                         cursor.dl_column < kScreenColumns;
  // A block when the start line is in the upper half: start 0, end 7 gives a block; start 6, end 7
  // an underline.
  frame.cursor_block = start <= end / 2;
  return frame;
}

}  // namespace okapi::platform::host
