/*
 * Tests the rectangle scrolls of Screen on a fake machine, plus the speaker beep of Console.
 * Letters fills a 3-row, 4-column block with letters, and each test checks the fake's video memory
 * or its record of port writes after one call. A scroll moves cells along with their attributes
 * and blanks the cells they leave. Every case builds its own Letters, so no scroll sees another's
 * result.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/bios_data_area.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/case_table.h"
#include "ui/console.h"
#include "ui/screen.h"

namespace okapi::ui {
namespace {

using test_support::EachCase;

// A 3 x 4 rectangle at rows 2-4, columns 3-6, each cell a letter with an attribute of its row.
struct Letters {
  Letters() {
    screen.PrintAt("abcd", 2, 3, 0x12);
    screen.PrintAt("efgh", 3, 3, 0x13);
    screen.PrintAt("ijkl", 4, 3, 0x14);
  }
  // Reads rows 2 to 4, columns 3 to 6, and joins them with '|' so that a single string shows all
  // three rows.
  std::string Rows() {
    return fake.Text(2, 3, 4) + "|" + fake.Text(3, 3, 4) + "|" + fake.Text(4, 3, 4);
  }

  // Declaration order is construction order; each member takes the ones above it, so fake must
  // come first.
  platform::FakeMachine fake;
  probes::DisplayAdapter adapter{fake};
  Mouse mouse{fake};
  Screen screen{fake, adapter, mouse};
};

class ScrollRectTest : public testing::Test, protected Letters {};

TEST_F(ScrollRectTest, EachDirectionMovesCellsAndBlanksWhatTheyLeft) {
  struct Case {
    void (Screen::*scroll)(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t);
    int16_t n;
    std::string rows;
  };
  // Worked cases: up by 1 puts efgh on row 2 and ijkl on row 3 and blanks row 4; right by 3 leaves
  // only a, e and i in column 6; a count of 5 exceeds the 3 rows and blanks everything; a count of
  // 0 changes nothing.
  const Case cases[] = {{&Screen::ScrollRectUp, 1, "efgh|ijkl|    "},
                        {&Screen::ScrollRectDown, 2, "    |    |abcd"},
                        {&Screen::ScrollRectLeft, 1, "bcd |fgh |jkl "},
                        {&Screen::ScrollRectRight, 3, "   a|   e|   i"},
                        {&Screen::ScrollRectUp, 5, "    |    |    "},
                        {&Screen::ScrollRectLeft, 0, "abcd|efgh|ijkl"}};
  for (const Case& c : EachCase(cases, &Case::n)) {
    // A fresh block for each case, since every scroll rewrites the cells.
    Letters fresh;
    (fresh.screen.*c.scroll)(2, 3, 4, 6, c.n, 255);
    EXPECT_EQ(fresh.Rows(), c.rows);
    // Columns 2 and 7 lie just outside the rectangle on row 2.
    EXPECT_EQ(fresh.fake.Text(2, 2, 1) + fresh.fake.Text(2, 7, 1), "  ");  // outside untouched
  }
}

TEST_F(ScrollRectTest, CellsCarryTheirAttributesAndVacatedCellsKeepTheirs) {
  // After scrolling up by 1, cell (2,3) holds 'e' with row 3's 0x13, while vacated row 4 keeps its
  // own 0x14.
  screen.ScrollRectUp(2, 3, 4, 6, 1, 255);
  EXPECT_EQ(fake.AttrAt(2, 3), 0x13);
  EXPECT_EQ(fake.AttrAt(4, 3), 0x14);  // blanked, attribute kept
  EXPECT_EQ(fake.CharAt(4, 3), ' ');
}

TEST_F(ScrollRectTest, ANumberedPageIsAddressedByThePageSize) {
  // Page 1 begins page_size bytes past segment 0xB800, using the size stored in the BIOS data
  // area.
  const uint16_t page_size =
      fake.memory.PeekWord(platform::bda::kSegment, platform::bda::kPageSize);
  const uint32_t page1 = platform::Linear(0xB800, page_size);
  // Each cell is 2 bytes across 80 columns, so 1-based (2,2) is cell (2-1)*80+(2-1) = 81.
  fake.memory.Byte(page1 + 2 * 81) = 'P';  // row 2, column 2 of page 1
  // The last argument 1 addresses page 1; shifting columns 1-2 left by 1 moves 'P' to cell 80.
  screen.ScrollRectLeft(2, 1, 2, 2, 1, 1);
  EXPECT_EQ(fake.memory.Byte(page1 + 2 * 80), 'P');
  EXPECT_EQ(fake.Text(2, 1, 1), " ");  // page 0 untouched
}

TEST(Beep, SoundsTheSpeakerAndTurnsItOff) {
  platform::FakeMachine fake;
  Console console(fake);
  console.Beep();
  // The writes are the mode byte, two divisor bytes, gate on and gate off.
  ASSERT_GE(fake.port_writes.size(), 5u);
  EXPECT_EQ(fake.port_writes[0], (std::pair<uint16_t, uint8_t>{0x43, 0xB6}));
  EXPECT_EQ(fake.port_writes[3].first, 0x61);
  EXPECT_EQ(fake.port_writes[3].second & 3, 3);
  EXPECT_EQ(fake.port_writes.back().first, 0x61);
  EXPECT_EQ(fake.port_writes.back().second & 3, 0);
}

}  // namespace
}  // namespace okapi::ui
