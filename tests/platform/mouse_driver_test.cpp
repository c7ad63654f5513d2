/*
 * Checks the mouse driver's pointer and button bookkeeping in text-mode pixel coordinates, where
 * each character cell is 8 by 8, so an 80 by 25 screen spans x 0-632 and y 0-192. SetScreen comes
 * before Reset, which centres the pointer, hides it and restores the whole-screen limits. Move,
 * SetPosition and SetButtons change the state that State and Presses report, and those reads run
 * the service hook first.
 */
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/case_table.h"

namespace okapi::platform {
namespace {

using test_support::EachCase;

class MouseDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    mouse.SetScreen(80, 25);
    mouse.Reset();
  }

  void ExpectAt(int x, int y) {
    const MouseStatusRegs state = mouse.State();
    EXPECT_EQ(state.cx_x, x);
    EXPECT_EQ(state.dx_y, y);
  }

  MouseDriver mouse;
};

TEST_F(MouseDriverTest, ResetHidesCentresAndForgetsSettings) {
  mouse.Show();
  mouse.SetHorizontalLimits(8, 16);
  mouse.SetVerticalLimits(8, 16);
  mouse.SetTextCursor(0, 0x0000, 0x0F18);
  mouse.SetButtons(1);
  mouse.SetButtons(0);

  // Reset returns -1 and centres the pointer on the cell holding (320, 100): 80 times 8 halved
  // gives 320, and 25 times 8 halved gives 100, rounded down to 96.
  EXPECT_EQ(mouse.Reset(), -1);
  const MousePointer pointer = mouse.Pointer();
  EXPECT_FALSE(pointer.visible);
  EXPECT_EQ(mouse.show_counter(), -1);
  EXPECT_EQ(pointer.x, 320);
  EXPECT_EQ(pointer.y, 96);
  EXPECT_EQ(pointer.screen_mask, 0x77FF);
  EXPECT_EQ(pointer.cursor_mask, 0x7700);
  EXPECT_EQ(mouse.Presses(0).bx_count, 0);
  // The limits are the whole screen again.
  mouse.Move(5000, 5000);
  ExpectAt(632, 192);
  mouse.Move(-50, -50);
  ExpectAt(0, 0);
}

TEST_F(MouseDriverTest, ShowHideCounter) {
  struct Step {
    bool show;
    int counter;
    bool visible;
  };
  // Show raises the counter only up to 0, Hide lowers it without bound, and the pointer is visible
  // only at 0, so after two hides it takes two shows.
  const Step steps[] = {{true, 0, true},    {true, 0, true},   {false, -1, false},
                        {false, -2, false}, {true, -1, false}, {true, 0, true}};
  for (const Step& step : EachCase(steps, &Step::show)) {
    step.show ? mouse.Show() : mouse.Hide();
    EXPECT_EQ(mouse.show_counter(), step.counter);
    EXPECT_EQ(mouse.Pointer().visible, step.visible);
  }
}

TEST_F(MouseDriverTest, PressesCountSinceLastCallAndKeepLastPosition) {
  mouse.Move(80, 40);
  mouse.SetButtons(1);
  mouse.SetButtons(1);  // still held: no new press
  mouse.SetButtons(0);
  mouse.Move(160, 72);
  mouse.SetButtons(1 | 2);
  mouse.Move(8, 8);  // moving after the press does not move the press position

  // Presses reports the buttons held now in ax (1|2 = 3), the presses of that button since the
  // last call, and where the last press happened. The call clears the count, and an out-of-range
  // button reports none.
  const MousePressRegs left = mouse.Presses(0);
  EXPECT_EQ(left.ax_buttons, 3);
  EXPECT_EQ(left.bx_count, 2);
  EXPECT_EQ(left.cx_x, 160);
  EXPECT_EQ(left.dx_y, 72);
  EXPECT_EQ(mouse.Presses(0).bx_count, 0);

  const MousePressRegs right = mouse.Presses(1);
  EXPECT_EQ(right.bx_count, 1);
  EXPECT_EQ(right.cx_x, 160);
  EXPECT_EQ(mouse.Presses(2).bx_count, 0);
  EXPECT_EQ(mouse.Presses(7).bx_count, 0);

  // Button 2 is bit value 4.
  mouse.SetButtons(4);
  EXPECT_EQ(mouse.Presses(2).bx_count, 1);
  EXPECT_EQ(mouse.State().bx_buttons, 4);
}

TEST_F(MouseDriverTest, LimitsClampThePointer) {
  // The limits are sorted, so 160,80 clamps x to 80-160 and the centred 320 moves to 160.
  mouse.SetHorizontalLimits(160, 80);  // given the wrong way round
  ExpectAt(160, 96);
  mouse.SetVerticalLimits(16, 48);
  ExpectAt(160, 48);
  mouse.Move(0, 0);
  ExpectAt(80, 16);
  mouse.SetPosition(400, 400);
  ExpectAt(160, 48);
  // SetPosition clamps and then rounds down to a cell: 100 becomes 96, and 30 becomes 24.
  mouse.SetPosition(100, 30);
  ExpectAt(96, 24);
}

TEST_F(MouseDriverTest, PositionsFallOnCellBoundaries) {
  struct Case {
    int x, y;
    int cell_x, cell_y;
  };
  // 13 and 21 round down to 8 and 16, and values off the screen clamp to 0 or to the last cell.
  const Case cases[] = {{0, 0, 0, 0},         {7, 7, 0, 0},         {13, 21, 8, 16},
                        {639, 199, 632, 192}, {100000, -3, 632, 0}, {-100000, 300, 0, 192}};
  for (const Case& c : EachCase(cases, [](const Case& c) { return std::pair(c.x, c.y); })) {
    mouse.Move(c.x, c.y);
    ExpectAt(c.cell_x, c.cell_y);
  }
}

TEST_F(MouseDriverTest, TextCursorMasksStoredForSoftwareCursorOnly) {
  mouse.SetTextCursor(0, 0x00FF, 0x7F00);
  EXPECT_EQ(mouse.Pointer().screen_mask, 0x00FF);
  EXPECT_EQ(mouse.Pointer().cursor_mask, 0x7F00);
  // Only type 0 takes the masks, and type 1 leaves the earlier ones in place.
  mouse.SetTextCursor(1, 0x0000, 0x0007);  // hardware cursor: not on this display
  EXPECT_EQ(mouse.Pointer().screen_mask, 0x00FF);
  EXPECT_EQ(mouse.Pointer().cursor_mask, 0x7F00);
}

TEST_F(MouseDriverTest, ScreenSizeSetsCentreAndExtent) {
  // 40 columns give a centre of 160 and a last cell at 312, which is 39 times 8.
  mouse.SetScreen(40, 25);
  mouse.Reset();
  ExpectAt(160, 96);
  mouse.Move(1000, 1000);
  ExpectAt(312, 192);
}

TEST_F(MouseDriverTest, ReadsLetTheMachineDeliverInputFirst) {
  // State runs the hook before reading, so it reports the move and the press that the hook made.
  mouse.SetServiceHook([&] {
    mouse.Move(24, 32);
    mouse.SetButtons(2);
  });
  const MouseStatusRegs state = mouse.State();
  EXPECT_EQ(state.bx_buttons, 2);
  EXPECT_EQ(state.cx_x, 24);
  EXPECT_EQ(state.dx_y, 32);
  EXPECT_EQ(mouse.Presses(1).bx_count, 1);
}

}  // namespace
}  // namespace okapi::platform
