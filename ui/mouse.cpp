#include "ui/mouse.h"

#include "platform/bios_data_area.h"
#include "platform/pc_hardware.h"
#include "probes/dos_guard.h"

namespace okapi::ui {

namespace {

constexpr uint16_t kMouseVectorSegment = 4 * 0x33 + 2;  // 0000:00CE
constexpr uint8_t kMonoController = platform::hw::kMonoCrtcLow;
constexpr uint8_t kEgaInfoUnanswered = 0x10;

}  // namespace

void Mouse::MouseReset(int16_t& result) {
  result = 0;
  MousePresent = 0;
  // Calling through an empty vector would jump to 0000:0000; only an installed driver is asked.
  if (machine_.memory.PeekWord(0, kMouseVectorSegment) == 0) return;
  result = machine_.mouse.Reset();
  MousePresent = static_cast<uint8_t>(result);
}

void Mouse::MouseShow() {
  if (MousePresent) machine_.mouse.Show();
}

void Mouse::MouseHide() {
  if (MousePresent) machine_.mouse.Hide();
}

void Mouse::MouseMoveTo(int16_t x, int16_t y) {
  if (MousePresent) machine_.mouse.SetPosition(x, y);
}

void Mouse::MouseState(int16_t& x, int16_t& y, int16_t& buttons) {
  x = y = buttons = 0;
  if (!MousePresent) return;
  const auto regs = machine_.mouse.State();
  x = regs.cx_x;
  y = regs.dx_y;
  buttons = static_cast<int16_t>(regs.bx_buttons & 7);
}

void Mouse::MousePresses(int16_t button, int16_t& status, int16_t& count, int16_t& x, int16_t& y) {
  status = count = x = y = 0;
  if (!MousePresent) return;
  const auto regs = machine_.mouse.Presses(static_cast<uint16_t>(button - 1));
  status = static_cast<int16_t>(regs.ax_buttons);
  count = static_cast<int16_t>(regs.bx_count);
  x = regs.cx_x;
  y = regs.dx_y;
}

// The driver shows the cell under the pointer as (cell AND screen mask) XOR cursor mask, the
// character in the low byte and the attribute in the high byte.
void Mouse::MouseTextCursor(int16_t fg, int16_t bg) {
  if (!MousePresent) return;
  uint16_t screen_mask = 0x00FF;
  uint16_t cursor_mask = 0x0000;
  if (fg == -1) {
    screen_mask |= 0x0F00;
  } else if (fg == -2) {
    screen_mask |= 0x0700;
    cursor_mask |= 0x0700;
  } else {
    cursor_mask |= static_cast<uint16_t>((fg & 0xFF) << 8);
  }
  if (bg == -1) {
    screen_mask |= 0xF000;
  } else if (bg == -2) {
    screen_mask |= 0x7000;
    cursor_mask |= 0x7000;
  } else {
    cursor_mask |= static_cast<uint16_t>((bg & 7) << 12);
  }
  machine_.mouse.SetTextCursor(0, screen_mask, cursor_mask);
}

void Mouse::MouseLimits(int16_t r1, int16_t c1, int16_t r2, int16_t c2) {
  if (!MousePresent) return;
  const int width = machine_.video.GetMode().ah_columns == 80 ? 8 : 16;
  machine_.mouse.SetHorizontalLimits(static_cast<int16_t>((c1 - 1) * width),
                                     static_cast<int16_t>((c2 - 1) * width));
  // Cells are 7 pixels high only on a colour EGA or VGA showing more than 43 rows under a DOS
  // whose major version is 10 or more.
  int height = 8;
  if (machine_.memory.Peek(platform::bda::kSegment, platform::bda::kCrtcPort) != kMonoController &&
      machine_.video.GetEgaInfo().bl != kEgaInfoUnanswered &&
      machine_.memory.Peek(platform::bda::kSegment, platform::bda::kRowsMinusOne) > 42 &&
      probes::DosVersion(machine_) / 100 >= 10) {
    height = 7;
  }
  machine_.mouse.SetVerticalLimits(static_cast<int16_t>((r1 - 1) * height),
                                   static_cast<int16_t>((r2 - 1) * height));
}

}  // namespace okapi::ui
