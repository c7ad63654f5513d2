// INT 33h: a Microsoft-compatible mouse driver in text mode. Positions are virtual-screen pixels,
// 8 x 8 per text cell. The pointing hardware (the terminal's mouse reports, or a test script)
// feeds it with Move and SetButtons; the display shows the software text cursor from Pointer().
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace okapi::platform {

struct MouseStatusRegs {  // function 3
  uint16_t bx_buttons;
  int16_t cx_x;
  int16_t dx_y;
};

struct MousePressRegs {  // function 5
  uint16_t ax_buttons;
  uint16_t bx_count;
  int16_t cx_x;
  int16_t dx_y;
};

// What the display needs to draw the pointer.
struct MousePointer {
  bool visible;
  int16_t x;
  int16_t y;
  uint16_t screen_mask;
  uint16_t cursor_mask;
};

class MouseDriver {
 public:
  // Screen extent in pixels, from the text screen's columns and rows.
  void SetScreen(int columns, int rows);

  int16_t Reset();  // 0: -1 (installed); pointer hidden, centred, limits and counts reset
  void Show();      // 1
  void Hide();      // 2
  MouseStatusRegs State() const;                                                           // 3
  void SetPosition(int16_t cx_x, int16_t dx_y);                                            // 4
  MousePressRegs Presses(uint16_t bx_button);                                              // 5
  void SetHorizontalLimits(int16_t cx_min, int16_t dx_max);                                // 7
  void SetVerticalLimits(int16_t cx_min, int16_t dx_max);                                  // 8
  void SetTextCursor(uint16_t bx_type, uint16_t cx_screen_mask, uint16_t dx_cursor_mask);  // 0Ah

  // Hardware side.
  void Move(int x, int y);
  void SetButtons(uint16_t buttons);

  MousePointer Pointer() const;
  int show_counter() const { return show_counter_; }

  // The machine's interrupts, run before each program call that reads input so that what has
  // arrived meanwhile is there to be read.
  void SetServiceHook(std::function<void()> hook) { service_ = std::move(hook); }

 private:
  void Service() const {
    if (service_) service_();
  }
  std::function<void()> service_;
  void Clamp();

  int width_ = 640;
  int height_ = 200;
  int show_counter_ = -1;
  int16_t x_ = 320;
  int16_t y_ = 96;
  uint16_t buttons_ = 0;
  int16_t min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
  uint16_t screen_mask_ = 0x77FF;
  uint16_t cursor_mask_ = 0x7700;
  struct PressRecord {
    uint16_t count = 0;
    int16_t x = 0;
    int16_t y = 0;
  };
  std::array<PressRecord, 3> presses_{};
};

}  // namespace okapi::platform
