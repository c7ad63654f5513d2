// Non-blocking services over the mouse driver (INT 33h). Without a driver every routine does
// nothing and the routines with outputs return zeros, so callers never ask whether a mouse exists.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace okapi::ui {

class Mouse {
 public:
  explicit Mouse(platform::Machine& machine) : machine_(machine) {}

  void MouseReset(int16_t& result);
  void MouseShow();
  void MouseHide();
  void MouseMoveTo(int16_t x, int16_t y);  // pixels
  void MouseState(int16_t& x, int16_t& y, int16_t& buttons);
  // button: 1 left, 2 right, 3 middle.
  void MousePresses(int16_t button, int16_t& status, int16_t& count, int16_t& x, int16_t& y);
  void MouseTextCursor(int16_t fg, int16_t bg);
  void MouseLimits(int16_t r1, int16_t c1, int16_t r2, int16_t c2);  // text cells

  uint8_t MousePresent = 0;

 private:
  platform::Machine& machine_;
};

}  // namespace okapi::ui
