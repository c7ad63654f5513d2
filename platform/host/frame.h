// What the display shows at one moment: the 80 x 25 text cells of the active page with the mouse
// pointer drawn over its cell, and the BIOS text cursor.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace okapi::platform::host {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

struct Frame {
  std::array<Cell, kScreenRows * kScreenColumns> cells{};
  int cursor_row = 0;  // 0-based
  int cursor_column = 0;
  bool cursor_visible = false;
  bool cursor_block = false;  // a block (insert) rather than an underline
  Cell& At(int row, int column) { return cells[row * kScreenColumns + column]; }
  const Cell& At(int row, int column) const { return cells[row * kScreenColumns + column]; }
  bool operator==(const Frame&) const = default;
};

// The frame of `machine` now: video memory of the active page, the mouse driver's software
// text cursor ((cell AND screen mask) XOR cursor mask) while the pointer is shown, and the
// cursor of the active page (a block when its start line lies in the upper half of the cell).
Frame ComposeFrame(Machine& machine);

}  // namespace okapi::platform::host
