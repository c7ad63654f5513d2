// A message in a box over whatever is on the screen, with "Hit any key"; the screen under the box
// comes back after the key.
#pragma once

#include <string_view>

#include "platform/machine.h"
#include "ui/console.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace okapi::filetools {

constexpr int16_t kMessageAttr = 79;  // bright white on red, as the bottom line
constexpr std::string_view kHitAnyKey = "Hit any key";

void ShowMessageBox(platform::Machine& machine, ui::Screen& screen, ui::Mouse& mouse,
                    ui::Console& console, std::string_view message);

}  // namespace okapi::filetools
