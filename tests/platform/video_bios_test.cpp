#include "platform/video_bios.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/bios_data_area.h"
#include "tests/support/case_table.h"

namespace okapi::platform {
namespace {

using test_support::EachCase;

constexpr uint32_t kBda = Linear(bda::kSegment, 0);

class VideoBiosTest : public testing::Test {
 protected:
  void SetUp() override { video.Boot(); }

  uint32_t Cell(int row, int column) { return video.ActivePageLinear() + 2u * (row * 80 + column); }
  // Writes a recognisable cell into every position: character from the row, attribute from the
  // column.
  void FillScreen() {
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        memory.SetWord(Cell(row, column), static_cast<uint16_t>((column << 8) | ('A' + row)));
      }
    }
  }
  char CharAt(int row, int column) { return static_cast<char>(memory.Byte(Cell(row, column))); }
  uint8_t AttrAt(int row, int column) { return memory.Byte(Cell(row, column) + 1); }

  Memory memory;
  VideoBios video{memory};
};

TEST_F(VideoBiosTest, ColourAndMonochromeBoot) {
  struct Case {
    uint8_t crtc_low;
    uint8_t mode;
    uint16_t segment;
    uint16_t cursor_shape;
  };
  const Case cases[] = {{0xD4, 3, 0xB800, 0x0607}, {0xB4, 7, 0xB000, 0x0B0C}};
  const auto crtc = [](const Case& c) {
    return testing::Message() << std::hex << std::showbase << int{c.crtc_low};
  };
  for (const Case& c : EachCase(cases, crtc)) {
    Memory fresh;
    VideoBios bios{fresh};
    bios.config.crtc_low = c.crtc_low;
    bios.Boot();
    const VideoModeRegs mode = bios.GetMode();
    EXPECT_EQ(mode.al_mode, c.mode);
    EXPECT_EQ(mode.ah_columns, 80);
    EXPECT_EQ(mode.bh_page, 0);
    EXPECT_EQ(bios.TextSegment(), c.segment);
    EXPECT_EQ(bios.ActivePageLinear(), Linear(c.segment, 0));
    EXPECT_EQ(bios.Rows(), 25);
    EXPECT_EQ(fresh.Word(kBda + bda::kCrtcPort), 0x0300 | c.crtc_low);
    EXPECT_EQ(fresh.Word(kBda + bda::kCursorShape), c.cursor_shape);
    EXPECT_EQ(fresh.Word(kBda + bda::kPageSize), 0x1000);
    // Blank screen: spaces in light grey on black, first and last cell of the page.
    EXPECT_EQ(fresh.Word(Linear(c.segment, 0)), 0x0720);
    EXPECT_EQ(fresh.Word(Linear(c.segment, 2 * (80 * 25 - 1))), 0x0720);
  }
}

TEST_F(VideoBiosTest, CursorPositionPerPageInBiosDataArea) {
  video.SetCursorPosition(0, 24, 79);
  video.SetCursorPosition(3, 5, 10);
  EXPECT_EQ(memory.Word(kBda + bda::kCursorPositions), 0x184F);
  EXPECT_EQ(memory.Word(kBda + bda::kCursorPositions + 6), 0x050A);
  const CursorRegs page0 = video.GetCursor(0);
  EXPECT_EQ(page0.dh_row, 24);
  EXPECT_EQ(page0.dl_column, 79);
  EXPECT_EQ(video.GetCursor(3).dh_row, 5);
  EXPECT_EQ(video.GetCursor(3).dl_column, 10);
  // A program that moves the cursor through the data area is seen by the BIOS.
  memory.SetWord(kBda + bda::kCursorPositions, 0x0102);
  EXPECT_EQ(video.GetCursor(0).dh_row, 1);
  EXPECT_EQ(video.GetCursor(0).dl_column, 2);
}

TEST_F(VideoBiosTest, CursorShapeInBiosDataArea) {
  video.SetCursorShape(0x20, 0x07);  // bit 5 of the start line: hidden
  EXPECT_EQ(memory.Word(kBda + bda::kCursorShape), 0x2007);
  const CursorRegs cursor = video.GetCursor(0);
  EXPECT_EQ(cursor.ch_start, 0x20);
  EXPECT_EQ(cursor.cl_end, 0x07);
}

TEST_F(VideoBiosTest, ScrollUpMovesWindowAndClearsInAttribute) {
  FillScreen();
  video.ScrollUp(2, 0x1E, 5, 10, 9, 19);
  // Inside the window rows 5-7 now hold rows 7-9.
  EXPECT_EQ(CharAt(5, 10), 'A' + 7);
  EXPECT_EQ(CharAt(7, 19), 'A' + 9);
  EXPECT_EQ(AttrAt(7, 19), 19);
  // The two bottom rows of the window are blank in the given attribute.
  for (int row = 8; row <= 9; ++row) {
    for (int column = 10; column <= 19; ++column) {
      ASSERT_EQ(CharAt(row, column), ' ');
      ASSERT_EQ(AttrAt(row, column), 0x1E);
    }
  }
  // Outside the window nothing moved.
  EXPECT_EQ(CharAt(5, 9), 'A' + 5);
  EXPECT_EQ(CharAt(5, 20), 'A' + 5);
  EXPECT_EQ(CharAt(4, 10), 'A' + 4);
  EXPECT_EQ(CharAt(10, 10), 'A' + 10);
}

TEST_F(VideoBiosTest, ScrollUpClearsWholeWindow) {
  struct Case {
    uint8_t lines;
    uint8_t bottom;
    uint8_t right;
  };
  // Zero lines, more lines than the window has, and a window beyond the screen edge.
  const Case cases[] = {{0, 24, 79}, {30, 24, 79}, {0, 200, 200}, {25, 255, 255}};
  const auto window = [](const Case& c) {
    return std::tuple(int{c.lines}, int{c.bottom}, int{c.right});
  };
  for (const Case& c : EachCase(cases, window)) {
    FillScreen();
    video.ScrollUp(c.lines, 0x70, 0, 0, c.bottom, c.right);
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        ASSERT_EQ(memory.Word(Cell(row, column)), 0x7020) << row << "," << column;
      }
    }
    // Nothing beyond the last cell of the page was touched.
    EXPECT_EQ(memory.Word(Cell(25, 0)), 0x0720);
  }
}

TEST_F(VideoBiosTest, ScrollUpWithEmptyWindowDoesNothing) {
  FillScreen();
  video.ScrollUp(1, 0x70, 10, 5, 9, 20);
  video.ScrollUp(1, 0x70, 5, 21, 10, 20);
  EXPECT_EQ(CharAt(10, 5), 'A' + 10);
  EXPECT_EQ(CharAt(5, 21), 'A' + 5);
}

TEST_F(VideoBiosTest, ScrollUpWorksOnActivePage) {
  memory.SetWord(kBda + bda::kPageStart, 0x1000);
  memory.SetWord(Linear(0xB800, 0x1000), 0x0741);
  video.ScrollUp(0, 0x4F, 0, 0, 0, 0);
  EXPECT_EQ(memory.Word(Linear(0xB800, 0x1000)), 0x4F20);
  EXPECT_EQ(memory.Word(Linear(0xB800, 0)), 0x0720);
}

TEST_F(VideoBiosTest, EgaInformationFromConfig) {
  video.config.ega_mono = 1;
  video.config.ega_memory = 2;
  video.config.ega_switches = 0x0B;
  const EgaInfoRegs ega = video.GetEgaInfo();
  EXPECT_EQ(ega.bh, 1);
  EXPECT_EQ(ega.bl, 2);
  EXPECT_EQ(ega.cl, 0x0B);

  video.config.ega_bios = false;
  EXPECT_EQ(video.GetEgaInfo().bl, 0x10);  // no EGA BIOS: BL comes back as it went in
}

TEST_F(VideoBiosTest, DisplayCombinationFromConfig) {
  video.config.dcc_active = 0x07;
  const DisplayCombinationRegs dcc = video.GetDisplayCombination();
  EXPECT_EQ(dcc.al, 0x1A);
  EXPECT_EQ(dcc.bl, 0x07);

  video.config.dcc_supported = false;
  EXPECT_NE(video.GetDisplayCombination().al, 0x1A);
}

TEST_F(VideoBiosTest, SelectRows25) {
  memory.Byte(kBda + bda::kRowsMinusOne) = 42;
  video.can_select_rows = false;
  EXPECT_FALSE(video.SelectRows25());
  EXPECT_EQ(video.Rows(), 43);
  video.can_select_rows = true;
  EXPECT_TRUE(video.SelectRows25());
  EXPECT_EQ(video.Rows(), 25);
}

}  // namespace
}  // namespace okapi::platform
