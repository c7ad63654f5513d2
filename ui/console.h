// The console statements the program uses besides direct video output: select 25 rows, clear
// the screen in the current colour, set the colour, place, show and hide the text cursor, beep.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace okapi::ui {

class Console {
 public:
  explicit Console(platform::Machine& machine) : machine_(machine) {}

  bool SelectRows25();            // false when the display cannot show 25 rows
  void Color(int fg, int bg);     // colour for later clears
  void Cls();                     // whole active page blank in the current colour, cursor home
  void Locate(int row, int col);  // 1-based, active page
  void ShowCursor();
  void HideCursor();
  void Beep();  // the PC speaker at about 800 Hz for two timer ticks

 private:
  platform::Machine& machine_;
  uint8_t attr_ = 7;
};

}  // namespace okapi::ui
