/*
 * Draws a boxed message on rows 10 to 14, centred over whatever is on screen, waits for any key,
 * then puts the saved cells back.
 */
#include "filetools/message_box.h"

#include <algorithm>
#include <vector>

#include "ui/keyboard.h"

namespace okapi::filetools {

namespace {

constexpr int16_t kTop = 10;
constexpr int16_t kBottom = 14;
constexpr size_t kLongestMessage = 70;

// First 1-based column of a span of `length` cells centred on 80 columns, e.g. 20 gives 31.
int16_t CentredColumn(size_t length) {
  return static_cast<int16_t>((80 - static_cast<int>(length)) / 2 + 1);
}

}  // namespace

void ShowMessageBox(platform::Machine& machine, ui::Screen& screen, ui::Mouse& mouse,
                    ui::Console& console, std::string_view message) {
  const std::string_view text = message.substr(0, std::min(message.size(), kLongestMessage));
  // Worked example: a 70-character message longer than the prompt gives inner 74, box width 76,
  // left column 3 and right column 78.
  const size_t inner = std::max(text.size(), kHitAnyKey.size()) + 4;
  const int16_t left = CentredColumn(inner + 2);
  const auto right = static_cast<int16_t>(left + inner + 1);
  std::vector<int16_t> saved(static_cast<size_t>(ui::CellCount(kTop, left, kBottom, right)) + 1);
  screen.ScreenSave(kTop, left, kBottom, right, saved);
  mouse.MouseHide();
  screen.ClearRect(kTop, left, kBottom, right, kMessageAttr);
  screen.DrawBox(kTop, left, kBottom, right, 1, kMessageAttr);
  screen.PrintAt(text, kTop + 1, CentredColumn(text.size()), kMessageAttr);
  screen.PrintAt(kHitAnyKey, kBottom - 1, CentredColumn(kHitAnyKey.size()), kMessageAttr);
  mouse.MouseShow();
  console.HideCursor();
  while (ui::InKey(machine).empty()) ui::WaitForInput(machine);
  // The pointer is hidden again while the saved cells are written back.
  mouse.MouseHide();
  screen.ScreenRestore(kTop, left, kBottom, right, saved);
  mouse.MouseShow();
}

}  // namespace okapi::filetools
