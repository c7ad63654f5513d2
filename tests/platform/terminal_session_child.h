// What the terminal session tests and the session child program they start agree on.
#pragma once

#include "platform/host/terminal_session.h"

namespace okapi::platform::host::testing {

// An xterm's keypad-transmit strings: the child's session is started with them, and the tests
// look for them in what it wrote.
inline const KeypadTransmit kXtermKeypad{"\x1b[?1h\x1b=", "\x1b[?1l\x1b>"};

}  // namespace okapi::platform::host::testing
