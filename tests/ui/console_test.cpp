/*
 * Tests Console's text-mode operations on a FakeMachine: Color and Cls on the active page,
 * Locate's 1-based positioning with clamping, hiding and showing the cursor through its start
 * line, and SelectRows25. The helpers write and read video memory and the BIOS data area through
 * the fake directly, so each check is made apart from Console itself.
 */
#include "ui/console.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/bios_data_area.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/case_table.h"

namespace okapi::ui {
namespace {

namespace bda = platform::bda;
using platform::FakeMachine;
using platform::Linear;
using test_support::EachCase;

class ConsoleTest : public testing::Test {
 protected:
  // Writes all 2000 cells (80 by 25, two bytes each) of a page in segment 0xB800, with pages
  // 0x1000 bytes apart. The low byte is the character and the high byte the attribute, so 0x0758
  // reads back as 'X' on 0x07, as ClsClearsTheActivePageOnly expects.
  void FillPage(int page, uint16_t cell) {
    for (uint32_t i = 0; i < 2000; ++i) {
      fake.memory.SetWord(Linear(0xB800, static_cast<uint16_t>(page * 0x1000 + 2 * i)), cell);
    }
  }

  // True only if every one of the 25 by 80 cells of the page holds that character and attribute;
  // it stops at the first cell that differs.
  bool PageIs(int page, uint8_t character, uint8_t attr) {
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        if (fake.CharAt(row, col, page) != character || fake.AttrAt(row, col, page) != attr) {
          return false;
        }
      }
    }
    return true;
  }

  FakeMachine fake;
  Console console{fake};
};

TEST_F(ConsoleTest, ColorSetsTheAttributeOfLaterClears) {
  struct Case {
    int fg, bg;
    uint8_t attr;
  };
  // Background goes in the high nibble and foreground in the low one; a foreground of 16 to 31
  // adds 0x80 and uses fg - 16. For example, 31 on 4 gives 0x80 | 0x40 | 0x0F = 0xCF, and 16 on 7
  // gives 0x80 | 0x70 | 0 = 0xF0.
  const Case cases[] = {{7, 0, 0x07}, {14, 1, 0x1E}, {15, 4, 0x4F}, {31, 4, 0xCF}, {16, 7, 0xF0}};
  for (const Case& c : EachCase(cases, [](const Case& c) { return std::pair(c.fg, c.bg); })) {
    // The page is refilled and the cursor moved off home for each case, so a Cls that cleared
    // nothing or left the cursor in place fails.
    FillPage(0, 0x0758);
    fake.video.SetCursorPosition(0, 10, 10);
    console.Color(c.fg, c.bg);
    console.Cls();
    EXPECT_TRUE(PageIs(0, ' ', c.attr));
    const auto cursor = fake.video.GetCursor(0);
    EXPECT_EQ(cursor.dh_row, 0);
    EXPECT_EQ(cursor.dl_column, 0);
  }
}

TEST_F(ConsoleTest, ClsClearsTheActivePageOnly) {
  FillPage(0, 0x0758);
  FillPage(1, 0x0759);
  // The active-page byte and the page-start word both point at page 1, so Cls must clear page 1
  // and leave page 0's 'X' cells alone.
  fake.memory.Byte(Linear(bda::kSegment, bda::kActivePage)) = 1;
  fake.memory.SetWord(Linear(bda::kSegment, bda::kPageStart), 0x1000);
  fake.video.SetCursorPosition(1, 5, 5);
  console.Cls();
  EXPECT_TRUE(PageIs(1, ' ', 0x07));
  EXPECT_TRUE(PageIs(0, 'X', 0x07));
  EXPECT_EQ(fake.video.GetCursor(1).dh_row, 0);
}

TEST_F(ConsoleTest, LocateIsOneBasedOnTheActivePage) {
  console.Locate(5, 10);
  auto cursor = fake.video.GetCursor(0);
  EXPECT_EQ(cursor.dh_row, 4);
  EXPECT_EQ(cursor.dl_column, 9);

  // With page 2 active, only page 2's cursor moves; page 0 keeps row 4 from the first Locate.
  fake.memory.Byte(Linear(bda::kSegment, bda::kActivePage)) = 2;
  console.Locate(25, 80);
  cursor = fake.video.GetCursor(2);
  EXPECT_EQ(cursor.dh_row, 24);
  EXPECT_EQ(cursor.dl_column, 79);
  EXPECT_EQ(fake.video.GetCursor(0).dh_row, 4);
}

TEST_F(ConsoleTest, LocateKeepsTheCursorOnTheScreen) {
  // Row 0 is raised to row 1 and column 200 is lowered to 80, which are stored zero-based as 0 and
  // 79.
  console.Locate(0, 200);
  const auto cursor = fake.video.GetCursor(0);
  EXPECT_EQ(cursor.dh_row, 0);
  EXPECT_EQ(cursor.dl_column, 79);
}

TEST_F(ConsoleTest, HideAndShowKeepTheCursorLines) {
  // Power-on shape first, then a block cursor set by the program.
  for (auto [start, end] : {std::pair<uint8_t, uint8_t>{0x06, 0x07}, {0x00, 0x07}}) {
    fake.video.SetCursorShape(start, end);
    // Hiding sets bit 0x20 of the start line and keeps the end line. A second hide does not change
    // the shape, and show restores both lines exactly, for the power-on shape and for a block
    // cursor alike.
    console.HideCursor();
    auto cursor = fake.video.GetCursor(0);
    EXPECT_EQ(cursor.ch_start, start | 0x20);
    EXPECT_EQ(cursor.cl_end, end);
    console.HideCursor();
    EXPECT_EQ(fake.video.GetCursor(0).ch_start, start | 0x20);
    console.ShowCursor();
    cursor = fake.video.GetCursor(0);
    EXPECT_EQ(cursor.ch_start, start);
    EXPECT_EQ(cursor.cl_end, end);
  }
}

TEST_F(ConsoleTest, SelectRows25ReportsWhatTheDisplayCanDo) {
  // 49 rows-minus-one stands for a 50-row display, so a true result must come with the fake
  // reporting 25 rows.
  fake.memory.Byte(Linear(bda::kSegment, bda::kRowsMinusOne)) = 49;
  EXPECT_TRUE(console.SelectRows25());
  EXPECT_EQ(fake.video.Rows(), 25);
  // When the display cannot switch rows, SelectRows25 reports false.
  fake.video.can_select_rows = false;
  EXPECT_FALSE(console.SelectRows25());
}

}  // namespace
}  // namespace okapi::ui
