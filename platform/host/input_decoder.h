// Turns the bytes a terminal sends into PC keyboard and mouse events: keys as BIOS (ASCII, scan)
// pairs with the modifiers that came with them, text pasted between bracketed-paste markers as
// keys marked pasted, mouse reports as cells and button states (the buttons from the presses and
// releases seen, a wheel notch as three Up or Down keys), and the terminal's answers to our
// queries while they are awaited. No file descriptors and no clock of its own: the caller passes
// the time, so a lone Escape can be told from an Alt prefix without ever blocking.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard_bios.h"

namespace okapi::platform::host {

// Modifier bits, the same as the BIOS keyboard flags byte (0040:0017).
constexpr uint8_t kModShift = 0x02;  // left Shift
constexpr uint8_t kModCtrl = 0x04;
constexpr uint8_t kModAlt = 0x08;

// The keys a terminal's description names: the cursor and editing keys, then F1-F10.
enum class NamedKey : uint8_t {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
};

// A sequence the terminal sends for a key, with the modifiers held.
struct KeySequence {
  std::string bytes;
  NamedKey key = NamedKey::kUp;
  uint8_t modifiers = 0;
  bool operator==(const KeySequence&) const = default;
};
using KeyTable = std::vector<KeySequence>;

struct InputEvent {
  enum class Kind {
    kKey,             // `key` typed, with `modifiers` held
    kModifiers,       // kitty protocol: `modifiers` is now the set of modifier keys held
    kAltTap,          // F10 alone: stands for pressing and releasing Alt alone
    kMouse,           // pointer at (`row`, `column`), 1-based, with `buttons` (bit 0 left, 1 right,
                      // 2 middle) now down; `modifiers` as reported
    kKittySupported,  // the terminal answered the kitty keyboard query
    kDeviceAttributes,  // the terminal answered the primary device attributes request (DA1)
  };
  Kind kind = Kind::kKey;
  KeyPair key;
  uint8_t modifiers = 0;
  int row = 0;
  int column = 0;
  uint16_t buttons = 0;
  bool pasted = false;  // kKey: the key is part of text pasted into the terminal
  bool operator==(const InputEvent&) const = default;
};

class InputDecoder {
 public:
  // Time after which an Escape not followed by more bytes is a lone Escape key.
  static constexpr uint64_t kEscapeDelayMs = 25;
  // A paste whose end marker never comes ends once the terminal has been found silent this long
  // (by Flush calls only: while the caller does not read, nothing is known of the terminal).
  static constexpr uint64_t kPasteSilenceMs = 1000;

  // The sequences of the terminal's own description: where one of them and the built-in
  // decoding disagree, the description wins. Only sequences of an Escape and at least two more
  // bytes are taken (an Escape and one byte is Alt with that key), and none that starts like a
  // mouse report.
  void SetKeys(KeyTable keys);
  // The terminal was switched to keypad-transmit mode: its keypad then sends digits as digits
  // and its cursor and editing keys (NumLock off) as ESC O and a keypad letter, which are read
  // as those keys, not as digits.
  void SetKeypadKeys(bool on) { keypad_keys_ = on; }

  // Decodes `bytes` that arrived at `now_ms`, appending the complete events to `out`. An
  // incomplete sequence at the end is kept for the next call.
  void Feed(std::string_view bytes, uint64_t now_ms, std::vector<InputEvent>& out);
  // Called when no bytes arrived: a pending Escape older than kEscapeDelayMs becomes the
  // Escape key (and any other stale partial sequence is dropped); a paste ends after
  // kPasteSilenceMs of these calls without bytes.
  void Flush(uint64_t now_ms, std::vector<InputEvent>& out);
  // True while bytes are held back waiting for the rest of a sequence.
  bool Pending() const { return !pending_.empty(); }
  // How long after `now_ms` the bytes held back are due to be resolved by Flush; the caller
  // waits for input no longer than this. UINT64_MAX when nothing is held back, or only the
  // unfinished end of pasted text, which waits for the rest however long it takes.
  uint64_t MsUntilResolved(uint64_t now_ms) const;

  // With the kitty keyboard protocol on, Escape is sent as a sequence, so a lone ESC byte is
  // the Escape key at once, and modifier keys report their own press and release. Without it
  // the protocol's own events (modifier keys, key release and repeat) are stray bytes and are
  // dropped.
  void SetKittyProtocol(bool on) { kitty_ = on; }
  // While the answers to the start-up queries are awaited they are reported, and an Escape
  // waits as long as a split sequence does before it counts as the Escape key: an answer may
  // arrive split right after its ESC. Answers that come at any other time are dropped.
  void SetAwaitingAnswers(bool on) { awaiting_answers_ = on; }

 private:
  // Decodes the held bytes; with `at_end` no more bytes are coming for them, so an Escape at
  // the end is the Escape key and any other unfinished sequence is dropped.
  void Decode(bool at_end, std::vector<InputEvent>& out);
  // Gives up waiting for the rest of the held bytes once they have waited long enough.
  uint64_t ResolveAtMs() const;
  void ResolveStale(uint64_t now_ms, std::vector<InputEvent>& out);

  // Inside pasted text: decodes the bytes at the start of `s` up to the end marker; returns how
  // many were used, 0 when more are needed (the start of the end marker or of a character).
  size_t DecodePaste(std::string_view s, std::vector<InputEvent>& out);

  KeyTable keys_;
  bool keypad_keys_ = false;
  std::string pending_;
  uint64_t pending_since_ms_ = 0;
  bool kitty_ = false;
  bool awaiting_answers_ = false;
  bool pasting_ = false;
  bool quiet_ = false;  // Flush was called since the last bytes came, first at quiet_since_ms_
  uint64_t quiet_since_ms_ = 0;
  bool paste_after_cr_ =
      false;                 // the pasted byte before was CR: an LF after it is the same line end
  bool discarding_ = false;  // inside an overlong sequence: skipped up to its final byte
  uint16_t mouse_buttons_ = 0;
  uint16_t modifier_keys_ = 0;  // kitty protocol: the modifier keys held, one bit per key
};

}  // namespace okapi::platform::host
