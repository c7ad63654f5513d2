// What the environment tells about the user's terminal before it is touched: whether the program
// can run on it at all, and whether it shows colours, reports the mouse and erases with the
// current background.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace okapi::platform::host {

using EnvironmentLookup = std::function<const char*(const char*)>;

// Why the program cannot run on these streams, or nothing when both are terminals that can place
// the cursor (TERM=dumb cannot).
std::optional<std::string> CheckTerminals(int in_fd, int out_fd, const EnvironmentLookup& getenv);

// What the environment tells about the terminal.
struct TerminalTraits {
  bool colour = true;        // no NO_COLOR, and TERM names a terminal with colours
  bool mouse = true;         // TERM names a terminal that can report the mouse
  bool erase_blanks = true;  // erasing fills with the current background (not GNU screen)
};
TerminalTraits ReadTerminalTraits(const EnvironmentLookup& getenv);

}  // namespace okapi::platform::host
