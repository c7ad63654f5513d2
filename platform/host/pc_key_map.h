// The PC's view of a terminal's key: the (ASCII, scan) pair a PC BIOS gives for the key with the
// modifiers held, US layout.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/terminal_tokens.h"
#include "platform/keyboard_bios.h"

namespace okapi::platform::host::input {

// The pair a PC BIOS gives for the key; Alt goes before Ctrl, Ctrl before Shift. Nothing for a
// key the PC has no code for.
std::optional<KeyPair> PcPair(KeyId key, uint32_t value, uint8_t mods);
// The pair of a typed character (a Unicode code point): the upper half of code page 437 without
// a scan code, ASCII with the scan code of its US key and the modifiers applied. Nothing for
// control codes, characters code page 437 lacks and Ctrl combinations a PC has no code for.
std::optional<KeyPair> TextPair(uint32_t c, uint8_t mods);

}  // namespace okapi::platform::host::input
