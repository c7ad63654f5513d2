// What the display shows at one moment: the 80 x 25 text cells of the active page with the mouse
// pointer drawn over its cell, and the BIOS text cursor.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/machine.h"

namespace okapi::platform::host {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

static_assert(sizeof(Cell) == 2, "cells compare and copy as the bytes of video memory");

struct Frame {
  std::array<Cell, kScreenRows * kScreenColumns> cells{};
  int cursor_row = 0;  // 0-based
  int cursor_column = 0;
  bool cursor_visible = false;
  bool cursor_block = false;  // a block (insert) rather than an underline
  Cell& At(int row, int column) { return cells[row * kScreenColumns + column]; }
  const Cell& At(int row, int column) const { return cells[row * kScreenColumns + column]; }
  // Byte-wise over the cells: this runs on every look for input.
  bool operator==(const Frame& other) const {
    return std::memcmp(cells.data(), other.cells.data(), sizeof cells) == 0 &&
           cursor_row == other.cursor_row && cursor_column == other.cursor_column &&
           cursor_visible == other.cursor_visible && cursor_block == other.cursor_block;
  }
};

// What a frame is made from besides the bytes of the active page: where that page lies, the
// mouse pointer and the cursor. While these and the page's bytes stay the same, so does the frame.
struct FrameSource {
  uint32_t page_linear = 0;
  MousePointer pointer{};
  CursorRegs cursor{};
  bool operator==(const FrameSource& other) const;
};

FrameSource ReadFrameSource(Machine& machine);

// The frame of `machine` now: video memory of the active page, the mouse driver's software
// text cursor ((cell AND screen mask) XOR cursor mask) while the pointer is shown, and the
// cursor of the active page (a block when its start line lies in the upper half of the cell).
Frame ComposeFrame(Machine& machine);

}  // namespace okapi::platform::host
