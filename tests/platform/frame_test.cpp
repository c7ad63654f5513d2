/*
 * Checks ComposeFrame, which builds an 80-column Frame of cells from the fake machine's video
 * state. It reads the active page of the adapter's segment, B800 or B000 after a monochrome boot,
 * draws the mouse pointer with the driver's text masks, and reports the cursor's position,
 * visibility and shape for the active page.
 */
#include "platform/host/frame.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/bios_data_area.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/case_table.h"

namespace okapi::platform::host {
namespace {

using test_support::EachCase;

// Writes a character and its attribute at a 0-based row and column inside the page starting at
// page_offset; the offset is cut to 16 bits.
void PokeCell(Machine& machine, uint16_t segment, uint16_t page_offset, int row, int column,
              uint8_t character, uint8_t attribute) {
  const uint16_t offset = static_cast<uint16_t>(page_offset + 2 * (row * 80 + column));
  machine.memory.Poke(segment, offset, character);
  machine.memory.Poke(segment, static_cast<uint16_t>(offset + 1), attribute);
}

TEST(FrameTest, ShowsTheActivePageOfTheAdaptersSegment) {
  FakeMachine machine;
  PokeCell(machine, 0xB800, 0, 0, 0, 'A', 0x1E);
  PokeCell(machine, 0xB800, 0, 24, 79, 'Z', 0x4F);
  Frame frame = ComposeFrame(machine);
  EXPECT_EQ(frame.At(0, 0), (Cell{'A', 0x1E}));
  EXPECT_EQ(frame.At(24, 79), (Cell{'Z', 0x4F}));
  // A cell never written shows as a space on 0x07.
  EXPECT_EQ(frame.At(1, 0), (Cell{' ', 0x07}));

  // Page 1 active.
  PokeCell(machine, 0xB800, 0x1000, 0, 0, 'B', 0x70);
  // Sets the BIOS page-start word to 0x1000, low byte first, which makes page 1 the one shown.
  machine.memory.Poke(bda::kSegment, bda::kPageStart, 0x00);
  machine.memory.Poke(bda::kSegment, bda::kPageStart + 1, 0x10);
  EXPECT_EQ(ComposeFrame(machine).At(0, 0), (Cell{'B', 0x70}));

  FakeMachine mono;
  mono.video.config.crtc_low = 0xB4;
  mono.Reboot();
  PokeCell(mono, 0xB000, 0, 2, 3, 'M', 0x0F);
  EXPECT_EQ(ComposeFrame(mono).At(2, 3), (Cell{'M', 0x0F}));
}

TEST(FrameTest, DrawsTheMousePointerWithTheDriversMasks) {
  FakeMachine machine;
  PokeCell(machine, 0xB800, 0, 3, 9, 'k', 0x1E);
  // At 8 pixels per cell, pixel (72, 24) is row 3, column 9.
  machine.mouse.SetPosition(9 * 8, 3 * 8);
  EXPECT_EQ(ComposeFrame(machine).At(3, 9), (Cell{'k', 0x1E}));  // hidden after reset
  machine.mouse.Show();
  // The cell word is ANDed with the screen mask and XORed with the cursor mask: 0x1E6B & 0x77FF =
  // 0x166B, then ^ 0x7700 = 0x616B, which gives 'k' on 0x61.
  machine.mouse.SetTextCursor(0, 0x77FF, 0x7700);  // invert foreground and background
  EXPECT_EQ(ComposeFrame(machine).At(3, 9), (Cell{'k', 0x61}));
  machine.mouse.SetTextCursor(0, 0x00FF, 0x7000);  // keep the character, grey background
  EXPECT_EQ(ComposeFrame(machine).At(3, 9), (Cell{'k', 0x70}));
  machine.mouse.SetTextCursor(0, 0x0000, 0x0FDB);  // a full block in bright white
  const Frame frame = ComposeFrame(machine);
  EXPECT_EQ(frame.At(3, 9), (Cell{0xDB, 0x0F}));
  EXPECT_EQ(frame.At(3, 10), (Cell{' ', 0x07}));  // only the one cell
  machine.mouse.Hide();
  EXPECT_EQ(ComposeFrame(machine).At(3, 9), (Cell{'k', 0x1E}));
}

TEST(FrameTest, ShowsTheCursorOfTheActivePage) {
  struct Case {
    uint8_t start, end;
    bool visible, block;
  } cases[] = {
      {0x06, 0x07, true, false},  {0x00, 0x07, true, true},   {0x0B, 0x0C, true, false},
      {0x00, 0x0D, true, true},   {0x04, 0x07, false, false}, {0x20, 0x07, false, false},
      {0x26, 0x07, false, false},
  };
  FakeMachine machine;
  machine.video.SetCursorPosition(0, 10, 33);
  // Names each case by its start and end line in failure messages.
  const auto shape = [](const Case& c) { return std::pair(int{c.start}, int{c.end}); };
  for (const Case& c : EachCase(cases, shape)) {
    machine.video.SetCursorShape(c.start, c.end);
    const Frame frame = ComposeFrame(machine);
    // Bit 0x20 of the start line hides the cursor; otherwise it is a block when start <= end / 2,
    // so 0x00..0x07 is a block and 0x0B..0x0C is not.
    const bool visible = !(c.start & 0x20);
    EXPECT_EQ(frame.cursor_visible, visible);
    if (!visible) continue;
    EXPECT_EQ(frame.cursor_block, c.start <= c.end / 2);
    EXPECT_EQ(frame.cursor_row, 10);
    EXPECT_EQ(frame.cursor_column, 33);
  }
  machine.video.SetCursorShape(0x00, 0x07);
  // Row 25 is past the last row, 24, so no cursor is shown.
  machine.video.SetCursorPosition(0, 25, 0);  // off the screen
  EXPECT_FALSE(ComposeFrame(machine).cursor_visible);
}

}  // namespace
}  // namespace okapi::platform::host
