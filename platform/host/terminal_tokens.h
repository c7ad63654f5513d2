// The tokenizer of the bytes a terminal sends: one key, mouse report, terminal answer or mode
// marker at a time, in the terms the terminal uses (code points, kitty key codes, xterm
// modifier parameters). What a token means to the PC is decided elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/host/input_decoder.h"

namespace okapi::platform::host::input {

constexpr char kEsc = '\x1b';
// A control sequence still without its final byte after this many bytes is garbage; the rest
// of it is skipped up to its final byte.
constexpr size_t kMaxSequenceLength = 64;

enum class KeyId : uint8_t {
  kText,    // a character, by its Unicode code point
  kKeypad,  // a keypad key that types the ASCII character in `value`
  kKeypadEnter,
  kTab,
  kEnter,
  kBackspace,
  kEscape,
  kNav,       // a Nav in `value`
  kFunction,  // F1-F12, number in `value`
};

// The cursor and editing keys.
enum Nav : uint8_t { kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete };

// What the kitty protocol reports of a key; other terminals report presses only.
enum class KeyEvent : uint8_t { kPress, kRepeat, kRelease };

// One decoded sequence (or byte) and how many bytes it took.
struct Token {
  enum class Type : uint8_t {
    kIncomplete,  // more bytes are needed
    kNothing,     // used up, nothing to report
    kSkip,        // the start of an overlong sequence; skip the rest of it
    kKey,
    kModifierKey,  // kitty: a modifier key, `value` its index: left Shift, Control, Alt, Super,
                   // Hyper, Meta, then the same six on the right
    kMouse,
    kKittySupported,
    kDeviceAttributes,
    kFocusOut,
    kPasteStart,
  };
  Type type = Type::kNothing;
  size_t length = 0;
  KeyId key = KeyId::kText;
  uint32_t value = 0;
  uint8_t modifiers = 0;
  KeyEvent event = KeyEvent::kPress;
  bool reports_modifiers = false;  // `modifiers` is the full set held (CSI and SS3 forms)
  int button_code = 0;             // mouse: the xterm button byte without its offset
  int x = 0;
  int y = 0;
  bool released = false;  // mouse: SGR release report
};

// What the terminal's own description and modes add to the built-in decoding.
struct Dialect {
  const KeyTable& keys;
  bool keypad_keys;  // keypad-transmit mode is on
};

// The token at the start of `s`, which is not empty. With `at_end` no more bytes follow.
Token NextToken(std::string_view s, bool at_end, const Dialect& dialect);
// A character of UTF-8 at the start of `s`, whose first byte is 0x80 or above.
Token Utf8Key(std::string_view s);

}  // namespace okapi::platform::host::input
