/*
 * Holds one mouse state that the INT 33h calls and the hardware side (Move, SetButtons) share: the
 * position, the limits, the button bits, the press records and the show counter. Every position
 * change goes through Clamp, which keeps the pointer within the limits and on a multiple of 8.
 * State and Presses run the service hook first, so input that has arrived is taken in before they
 * answer.
 */
#include "platform/mouse_driver.h"

#include <algorithm>

namespace okapi::platform {

void MouseDriver::SetScreen(int columns, int rows) {
  // With 80 columns and 25 rows this gives 640 x 200, the same as the defaults.
  width_ = columns * 8;
  height_ = rows * 8;
}

int16_t MouseDriver::Reset() {
  show_counter_ = -1;
  min_x_ = 0;
  max_x_ = static_cast<int16_t>(width_ - 1);
  min_y_ = 0;
  max_y_ = static_cast<int16_t>(height_ - 1);
  x_ = static_cast<int16_t>(width_ / 2);
  // The vertical centre is rounded down to a cell, so 200 gives 100 and then 96. x is not snapped
  // here; with 80 columns, 320 already lies on a cell.
  y_ = static_cast<int16_t>(height_ / 2 / 8 * 8);
  screen_mask_ = 0x77FF;
  cursor_mask_ = 0x7700;
  presses_ = {};
  return -1;
}

void MouseDriver::Show() {
  // Show never raises the counter above 0, while Hide lowers it without limit, so two Hides need
  // two Shows before the pointer is visible again.
  if (show_counter_ < 0) ++show_counter_;
}

void MouseDriver::Hide() {
  --show_counter_;
}

MouseStatusRegs MouseDriver::State() const {
  Service();
  return {buttons_, x_, y_};
}

void MouseDriver::SetPosition(int16_t cx_x, int16_t dx_y) {
  x_ = cx_x;
  y_ = dx_y;
  Clamp();
}

MousePressRegs MouseDriver::Presses(uint16_t bx_button) {
  Service();
  // An out-of-range button returns the current buttons with zero counts and leaves every record
  // unchanged.
  if (bx_button > 2) return {buttons_, 0, 0, 0};
  PressRecord record = presses_[bx_button];
  // Reading resets only the count; the position of the last press stays.
  presses_[bx_button].count = 0;
  return {buttons_, record.count, record.x, record.y};
}

void MouseDriver::SetHorizontalLimits(int16_t cx_min, int16_t dx_max) {
  // Limits given in either order are accepted.
  min_x_ = std::min(cx_min, dx_max);
  max_x_ = std::max(cx_min, dx_max);
  Clamp();
}

void MouseDriver::SetVerticalLimits(int16_t cx_min, int16_t dx_max) {
  min_y_ = std::min(cx_min, dx_max);
  max_y_ = std::max(cx_min, dx_max);
  Clamp();
}

void MouseDriver::SetTextCursor(uint16_t bx_type, uint16_t cx_screen_mask,
                                uint16_t dx_cursor_mask) {
  if (bx_type != 0) return;  // only the software cursor exists on this display
  screen_mask_ = cx_screen_mask;
  cursor_mask_ = dx_cursor_mask;
}

void MouseDriver::Move(int x, int y) {
  // Clamping to the int16 range first keeps a far-off host position from wrapping around when it
  // is converted.
  x_ = static_cast<int16_t>(std::clamp(x, -32768, 32767));
  y_ = static_cast<int16_t>(std::clamp(y, -32768, 32767));
  Clamp();
}

void MouseDriver::SetButtons(uint16_t buttons) {
  buttons &= 7;
  for (int b = 0; b < 3; ++b) {
    const uint16_t bit = static_cast<uint16_t>(1u << b);
    // Only a rising edge counts as a press, so a button that stays down is counted once.
    if ((buttons & bit) && !(buttons_ & bit)) {
      PressRecord& record = presses_[b];
      if (record.count < 0xFFFF) ++record.count;
      record.x = x_;
      record.y = y_;
    }
  }
  buttons_ = buttons;
}

MousePointer MouseDriver::Pointer() const {
  return {show_counter_ == 0, x_, y_, screen_mask_, cursor_mask_};
}

void MouseDriver::Clamp() {
  // In text mode the driver keeps the pointer on cell boundaries.
  x_ = static_cast<int16_t>(std::clamp<int>(x_, min_x_, max_x_) / 8 * 8);
  y_ = static_cast<int16_t>(std::clamp<int>(y_, min_y_, max_y_) / 8 * 8);
}

}  // namespace okapi::platform
