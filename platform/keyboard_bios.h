// INT 16h over the BIOS keyboard buffer: a ring of 16 words at 0040:001E-003D with head and tail
// offsets at 0040:001A and 0040:001C, one word per key (ASCII code low byte, scan code high byte).
// The machine's keyboard hardware (terminal or test script) puts keys in with Store.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/memory.h"

namespace okapi::platform {

struct KeyPair {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool operator==(const KeyPair&) const = default;
};

class KeyboardBios {
 public:
  explicit KeyboardBios(Memory& memory) : memory_(memory) {}

  void Boot();  // empty buffer, flags clear

  // 01h: the next key without removing it, or nothing.
  std::optional<KeyPair> Check();
  // 00h without the wait: removes and returns the next key, or nothing. The program's own
  // "wait for a key" loops call the machine between tries.
  std::optional<KeyPair> Take();

  // Keyboard interrupt side: appends a key; false (the PC beeps) when the buffer is full.
  // `pasted` marks a key that came from text pasted into the terminal rather than typed.
  bool Store(KeyPair key, bool pasted = false);
  int Count();

  // Whether the key the last Take removed came from a paste: an editor then takes the text as
  // it was copied (no automatic indentation after a pasted Enter).
  bool LastTakenPasted() const { return last_taken_pasted_; }
  // Drops the rest of a paste the program cannot take (its text is full): the pasted keys
  // waiting in the buffer, and every pasted key stored from now until a typed one.
  void DropPaste();

  uint8_t Flags();
  void SetFlags(uint8_t flags);

  // The machine's interrupts, run before each program call that reads input so that what has
  // arrived meanwhile is there to be read.
  void SetServiceHook(std::function<void()> hook) { service_ = std::move(hook); }

 private:
  void Service() const {
    if (service_) service_();
  }
  static size_t Slot(uint16_t offset);

  std::function<void()> service_;
  Memory& memory_;
  std::array<bool, 16> pasted_{};  // per buffer slot: the key stored there came from a paste
  bool last_taken_pasted_ = false;
  bool dropping_paste_ = false;
};

}  // namespace okapi::platform
