/*
 * Implements the console statements over the machine's video services and its timer and speaker
 * ports. Color packs attr_, which Cls then uses to fill the whole active page. The cursor calls
 * read the active page's cursor shape and change only bit 5 of its start line. Beep programs the
 * timer and opens the speaker gate, waits two ticks, then closes it.
 */
#include "ui/console.h"

#include <algorithm>

#include "platform/pc_hardware.h"
#include "ui/keyboard.h"

namespace okapi::ui {

namespace {
constexpr uint8_t kCursorOff = 0x20;  // bit 5 of the start line hides the cursor
constexpr uint8_t kSpeakerTimerSquareWave = 0xB6;
// Timer clock divided by 800 gives 1491 (integer division), about 800 Hz.
constexpr uint16_t kBeepDivisor = 1193180 / 800;
constexpr int16_t kBeepTicks = 2;
}  // namespace

bool Console::SelectRows25() {
  return machine_.video.SelectRows25();
}

// Foregrounds 16 to 31 are 0 to 15 blinking.
void Console::Color(int fg, int bg) {
  // Color(20, 1) gives 4 | 0x10 | 0x80 = 0x94; the background keeps only 3 bits.
  attr_ = static_cast<uint8_t>((fg & 15) | ((bg & 7) << 4) | ((fg & 16) ? 0x80 : 0));
}

void Console::Cls() {
  const auto mode = machine_.video.GetMode();
  machine_.video.ScrollUp(0, attr_, 0, 0, static_cast<uint8_t>(machine_.video.Rows() - 1),
                          static_cast<uint8_t>(mode.ah_columns - 1));
  machine_.video.SetCursorPosition(mode.bh_page, 0, 0);
}

void Console::Locate(int row, int col) {
  const auto mode = machine_.video.GetMode();
  row = std::clamp(row, 1, static_cast<int>(machine_.video.Rows()));
  // max(1, ...) keeps clamp's low bound at or below its high bound if the mode reports 0 columns.
  col = std::clamp(col, 1, std::max(1, static_cast<int>(mode.ah_columns)));
  machine_.video.SetCursorPosition(mode.bh_page, static_cast<uint8_t>(row - 1),
                                   static_cast<uint8_t>(col - 1));
}

void Console::ShowCursor() {
  const auto cursor = machine_.video.GetCursor(machine_.video.GetMode().bh_page);
  machine_.video.SetCursorShape(static_cast<uint8_t>(cursor.ch_start & ~kCursorOff), cursor.cl_end);
}

void Console::HideCursor() {
  const auto cursor = machine_.video.GetCursor(machine_.video.GetMode().bh_page);
  machine_.video.SetCursorShape(static_cast<uint8_t>(cursor.ch_start | kCursorOff), cursor.cl_end);
}

void Console::Beep() {
  using namespace platform::hw;
  machine_.Out(kTimerControlPort, kSpeakerTimerSquareWave);
  machine_.Out(kSpeakerTimerPort, static_cast<uint8_t>(kBeepDivisor & 0xFF));
  machine_.Out(kSpeakerTimerPort, static_cast<uint8_t>(kBeepDivisor >> 8));
  // The gate port is read first so its other bits are written back unchanged.
  const uint8_t gate = machine_.In(kSpeakerGatePort);
  machine_.Out(kSpeakerGatePort, static_cast<uint8_t>(gate | kSpeakerOn));
  DelayTicks(machine_, kBeepTicks);
  machine_.Out(kSpeakerGatePort, static_cast<uint8_t>(gate & ~kSpeakerOn));
}

}  // namespace okapi::ui
