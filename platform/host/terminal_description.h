// What a terminal's terminfo entry tells Okapi: the sequences it sends for the cursor, editing
// and function keys, and the strings that switch its keypad-transmit mode on and off (with it on,
// a terminal sends the key sequences its entry names). Read through ncurses' terminfo library;
// turning capabilities into a description is a plain function, so it is tested without one.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/host/input_decoder.h"

namespace okapi::platform::host {

struct TerminalDescription {
  KeyTable keys;
  std::string keypad_on;   // smkx; empty when the entry has none
  std::string keypad_off;  // rmkx
};

// A key capability and the PC key it stands for.
struct KeyCapability {
  const char* name;
  NamedKey key;
  uint8_t modifiers;
};
// The capabilities read: the cursor and editing keys plain, with Shift and with Ctrl, and F1-F10
// (entries disagree on F11 and above).
std::span<const KeyCapability> KeyCapabilities();

// The string capability of that name, or nothing when the entry lacks it.
using CapabilityLookup = std::function<std::optional<std::string>(const char* name)>;

// The description from the entry's capabilities. A key string that is the entry's mouse report
// prefix (kmous) is no key, and strings with padding are left out.
TerminalDescription DescribeTerminal(const CapabilityLookup& lookup);

// The description of the terminal type `term` from the terminfo database; nothing when there is
// no such entry (the built-in decoding then does it all).
std::optional<TerminalDescription> ReadTerminalDescription(const char* term);

}  // namespace okapi::platform::host
