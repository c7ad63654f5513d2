/*
 * Checks the Mouse wrapper against the fake machine's mouse driver. Once MouseReset reports a
 * driver, the show, hide, state, press, text-cursor and limit calls reach it, and their effects
 * are read back from the fake's pointer. Without a driver every call is skipped and every output
 * reads zero. Each test calls Reset before any other Mouse call, because the tests show presence
 * and the result code are settled there. Limits are given in rows and columns and are checked by
 * pushing the pointer far past each corner and reading where it stops.
 */
#include "ui/mouse.h"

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

class MouseTest : public testing::Test {
 protected:
  // MouseReset writes -1 into result when a driver answers and 0 when none does; the starting 99
  // shows that it was written.
  void Reset() { mouse.MouseReset(result); }

  FakeMachine fake;
  Mouse mouse{fake};
  int16_t result = 99;
};

TEST_F(MouseTest, ResetFindsAnInstalledDriver) {
  Reset();
  EXPECT_EQ(result, -1);
  EXPECT_NE(mouse.MousePresent, 0);
}

TEST_F(MouseTest, WithoutADriverNothingIsCalledAndEverythingReadsZero) {
  fake.mouse_installed = false;
  // Reboot applies mouse_installed, so the reset that follows finds no driver.
  fake.Reboot();
  Reset();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(mouse.MousePresent, 0);

  // The hardware side moves and clicks, but nobody may ask the driver.
  fake.mouse.Move(100, 48);
  fake.mouse.SetButtons(1);
  // The pointer snapshot taken before and after the calls shows that none of them changed the
  // driver's position or masks.
  const auto before = fake.mouse.Pointer();
  mouse.MouseShow();
  mouse.MouseTextCursor(-2, 7);
  mouse.MouseLimits(5, 5, 6, 6);
  mouse.MouseMoveTo(0, 0);
  for (int pass = 0; pass < 2; ++pass) {
    int16_t x = 9, y = 9, buttons = 9;
    // Each output starts at 9 so the test can see the wrapper overwrite it with 0.
    mouse.MouseState(x, y, buttons);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(buttons, 0);
    int16_t status = 9, count = 9;
    mouse.MousePresses(1, status, count, x, y);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }
  mouse.MouseHide();
  const auto after = fake.mouse.Pointer();
  // The counter is still -1, the value a fresh reset leaves, so neither MouseShow nor MouseHide
  // reached the driver.
  EXPECT_EQ(fake.mouse.show_counter(), -1);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.screen_mask, before.screen_mask);
  EXPECT_EQ(after.cursor_mask, before.cursor_mask);
  EXPECT_EQ(fake.mouse.Presses(0).bx_count, 1);  // the click was never read
}

TEST_F(MouseTest, ShowAndHideWorkOnTheDriversCounter) {
  Reset();
  // After a reset the pointer is hidden with the counter at -1; one show makes it 0 and visible,
  // and two hides then one show leave it at -1 again.
  EXPECT_EQ(fake.mouse.show_counter(), -1);
  mouse.MouseShow();
  EXPECT_EQ(fake.mouse.show_counter(), 0);
  EXPECT_TRUE(fake.mouse.Pointer().visible);
  mouse.MouseHide();
  mouse.MouseHide();
  mouse.MouseShow();
  EXPECT_EQ(fake.mouse.show_counter(), -1);
  EXPECT_FALSE(fake.mouse.Pointer().visible);
}

TEST_F(MouseTest, StateReportsPositionAndButtons) {
  Reset();
  mouse.MouseMoveTo(160, 88);
  fake.mouse.SetButtons(2);
  int16_t x = 0, y = 0, buttons = 0;
  mouse.MouseState(x, y, buttons);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 88);
  EXPECT_EQ(buttons, 2);
}

TEST_F(MouseTest, PressesCountsOneClickOnce) {
  Reset();
  fake.Script({platform::InputStep::Mouse(3, 5, 1), platform::InputStep::Mouse(3, 5, 0)});
  fake.ServiceInterrupts();
  fake.ServiceInterrupts();
  int16_t status = 9, count = 0, x = 0, y = 0;
  mouse.MousePresses(1, status, count, x, y);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(x, 32);
  EXPECT_EQ(y, 16);
  mouse.MousePresses(1, status, count, x, y);
  EXPECT_EQ(count, 0);
}

TEST_F(MouseTest, PressesAsksForTheNamedButton) {
  Reset();
  // Buttons value 2 is asked for as button 2 and value 4 as button 3, so asking for 1 after a
  // value-2 click finds nothing.
  fake.mouse.SetButtons(2);
  fake.mouse.SetButtons(0);
  int16_t status = 0, count = 0, x = 0, y = 0;
  mouse.MousePresses(1, status, count, x, y);
  EXPECT_EQ(count, 0);
  mouse.MousePresses(2, status, count, x, y);
  EXPECT_EQ(count, 1);
  fake.mouse.SetButtons(4);
  mouse.MousePresses(3, status, count, x, y);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(status, 4);  // the state of all buttons
}

TEST_F(MouseTest, TextCursorMasks) {
  struct Case {
    int16_t fg, bg;
    uint16_t screen_mask, cursor_mask;
  };
  // In this table -1 leaves a nibble alone (mask F, cursor 0), -2 inverts it (mask 7, cursor 7),
  // and a colour clears it and sets the colour, the background taken and 7, so 9 gives 1.
  const Case cases[] = {
      {-2, 7, 0x07FF, 0x7700},                              // foreground inverted on light grey
      {-2, -2, 0x77FF, 0x7700},                             // both inverted
      {-1, -1, 0xFFFF, 0x0000},                             // cell unchanged
      {15, 1, 0x00FF, 0x1F00},    {14, 9, 0x00FF, 0x1E00},  // background taken and 7
      {-1, 4, 0x0FFF, 0x4000},    {3, -2, 0x70FF, 0x7300},
      {0x8F, -1, 0xF0FF, 0x8F00},  // a set foreground goes in as it is
  };
  Reset();
  for (const Case& c : EachCase(cases, [](const Case& c) { return std::pair(c.fg, c.bg); })) {
    mouse.MouseTextCursor(c.fg, c.bg);
    const auto pointer = fake.mouse.Pointer();
    EXPECT_EQ(pointer.screen_mask, c.screen_mask);
    EXPECT_EQ(pointer.cursor_mask, c.cursor_mask);
  }
}

// The driver keeps the pointer inside its limits: moving far past each corner shows them
// (rounded down to whole 8-pixel cells, as the text-mode driver does).
struct Limits {
  int16_t min_x, max_x, min_y, max_y;
  bool operator==(const Limits&) const = default;
};

// Drives the pointer to a huge negative and a huge positive position and reads back where the
// driver clamped it, giving the active limits in pixels.
Limits ProbeLimits(Mouse& mouse) {
  Limits limits{};
  int16_t buttons = 0;
  mouse.MouseMoveTo(-1000, -1000);
  mouse.MouseState(limits.min_x, limits.min_y, buttons);
  mouse.MouseMoveTo(30000, 30000);
  mouse.MouseState(limits.max_x, limits.max_y, buttons);
  return limits;
}

TEST_F(MouseTest, LimitsConfineThePointerToTheCells) {
  Reset();
  // Arguments are row, column, row, column: columns 3 and 20 give (3 - 1) x 8 = 16 and (20 - 1) x
  // 8 = 152, and rows 2 and 10 give 8 and 72.
  mouse.MouseLimits(2, 3, 10, 20);
  EXPECT_EQ(ProbeLimits(mouse), (Limits{16, 152, 8, 72}));
}

TEST_F(MouseTest, LimitsUseWideCellsOnA40ColumnScreen) {
  Reset();
  fake.memory.SetWord(Linear(bda::kSegment, bda::kColumns), 40);
  // With 40 columns a cell is 16 pixels wide, so columns 3 and 20 give 32 and 304, while rows 1 to
  // 1 pin y to 0.
  mouse.MouseLimits(1, 3, 1, 20);
  EXPECT_EQ(ProbeLimits(mouse), (Limits{32, 304, 0, 0}));
}

TEST_F(MouseTest, LimitsUseSevenPixelCellsOnlyWhenEveryConditionHolds) {
  struct Case {
    const char* name;
    uint8_t crtc;
    bool ega;
    uint8_t rows_minus_one;
    uint8_t dos_major;
    int16_t min_y, max_y;  // rows 9 to 50
  };
  // Seven-pixel rows need CRTC byte 0xD4 rather than 0xB4, an EGA BIOS, 50 rows and DOS major 10
  // rather than 6; if any one fails the rows are 8 pixels. With seven, row 50 gives 343, rounded
  // down to 336.
  const Case cases[] = {
      {"AllHold", 0xD4, true, 49, 10, 56, 336},         // 8 x 7 = 56, 49 x 7 = 343
      {"MonoController", 0xB4, true, 49, 10, 64, 392},  // 8 x 8, 49 x 8
      {"NoEga", 0xD4, false, 49, 10, 64, 392},
      {"Only43Rows", 0xD4, true, 42, 10, 64, 392},
      {"Dos6", 0xD4, true, 49, 6, 64, 392},
  };
  for (const Case& c : EachCase(cases, &Case::name)) {
    fake.video.config.crtc_low = c.crtc;
    fake.video.config.ega_bios = c.ega;
    fake.Reboot();
    fake.memory.Byte(Linear(bda::kSegment, bda::kRowsMinusOne)) = c.rows_minus_one;
    fake.version = {c.dos_major, 0};
    Reset();
    mouse.MouseLimits(9, 1, 50, 1);
    const Limits limits = ProbeLimits(mouse);
    EXPECT_EQ(limits.min_y, c.min_y);
    EXPECT_EQ(limits.max_y, c.max_y);
  }
}

}  // namespace
}  // namespace okapi::ui
