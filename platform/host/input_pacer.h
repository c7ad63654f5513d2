// Hands decoded terminal input to the BIOS keyboard buffer, the keyboard flags byte and the mouse
// driver at a pace a polling program can follow. A terminal delivers a key together with its
// modifiers, and often several events in one read; a program on a PC sees the modifier go down
// before the key arrives and stay down while it handles the key. So:
// - a modifier set that differs from the one shown goes into the flags byte only after the keys
//   stored under the previous set have been read and the keyboard polled twice more (the poll
//   after reading the key still sees the modifier; the next one does not);
// - every change of the flags byte is seen (one read of the flags byte, or one keyboard poll)
//   before the next change or the next key;
// - each mouse event (a button change or a move) is seen on a pass of its own: by a mouse driver
//   call and then a keyboard poll (the program's loop came round) or a second mouse call, before
//   the next one; so a quick click is a press and then a release, and a fast drag walks the
//   cells a slow one does. A program that does not call the mouse lets it run on after two
//   keyboard polls;
// - keys and mouse events keep the order they came in: a key waits until the mouse events before
//   it have been seen (or polled past), a mouse event until the keys before it have been read.
// Keys typed meanwhile wait here in order; nothing is lost while the BIOS buffer is full. The
// queue has no limit of its own: the machine stops reading the terminal while it is Full, so the
// rest waits in the kernel.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/host/input_decoder.h"
#include "platform/keyboard_bios.h"
#include "platform/mouse_driver.h"

namespace okapi::platform::host {

class InputPacer {
 public:
  // From these counts of waiting events on the queue is full.
  static constexpr size_t kMaxQueuedKeys = 4096;
  static constexpr size_t kMaxQueuedMouse = 256;

  InputPacer(KeyboardBios& keyboard, MouseDriver& mouse) : keyboard_(keyboard), mouse_(mouse) {}

  // Takes key, modifier, Alt-tap and mouse events; others are not input for the program.
  void Add(const InputEvent& event);
  // Passes on what the program may see now. True when anything changed for the program.
  bool Apply();

  // What the program did: polled the keyboard (before the service that answers it), is about
  // to read the flags byte (after the service), called the mouse driver (after the service).
  void OnKeyboardPoll();
  void OnFlagsRead() { awaiting_sight_ = false; }
  void OnMouseCall();

  // Something still has to reach the program, and does once it polls on: queued events, or a
  // modifier change the flags byte does not show yet.
  bool Pending() const { return !keys_.empty() || !mouse_queue_.empty() || shown_ != held_; }

  // Enough is waiting: the terminal is not read until the program has taken some of it.
  bool Full() const {
    return keys_.size() >= kMaxQueuedKeys || mouse_queue_.size() >= kMaxQueuedMouse;
  }

 private:
  struct KeyItem {
    enum class Kind : uint8_t { kKey, kHeld, kAltDown, kAltUp } kind;
    KeyPair key;
    uint8_t modifiers;  // kKey: held with the key; kHeld: the modifier keys now held
    bool pasted = false;
    uint64_t order = 0;  // place among all events, keys and mouse
  };
  struct MouseItem {
    int x;
    int y;
    uint16_t buttons;
    uint64_t order;
  };

  bool ApplyKeys();
  bool ApplyMouse();
  // The keys stored under the modifiers shown have all been read and polled past.
  bool PhaseOver() const;
  // The mouse event applied last has had its pass: the next one may follow. The keyboard poll
  // that ends the pass must come after the call that saw the event: one that came between the
  // event and that call belongs to the pass that sees it, whose later mouse calls must still
  // find the same event.
  bool MouseSettled() const {
    return (mouse_seen_ && (polls_since_seen_ >= 1 || calls_since_seen_ >= 1)) ||
           polls_since_mouse_ >= 2;
  }
  // The mouse event applied last has been seen, or the program's loop came round without
  // looking: keys after it may follow.
  bool MouseSeenOrPassed() const { return mouse_seen_ || polls_since_mouse_ >= 1; }
  void Show(uint8_t modifiers);

  KeyboardBios& keyboard_;
  MouseDriver& mouse_;

  std::deque<KeyItem> keys_;
  uint8_t shown_ = 0;  // modifier bits now in the flags byte
  uint8_t held_ = 0;   // modifier keys held as the terminal last reported them (kitty protocol)
  bool awaiting_sight_ = false;  // the last change of the flags byte has not been seen yet
  int polls_since_change_ = 0;
  bool phase_keys_ = false;  // keys were stored under the modifiers shown
  int polls_after_read_ = 0;
  // After a lone Alt's release: keyboard polls still to come before the next key, so that the
  // program finds the release with no key waiting, as when the next key is typed a moment later.
  int hold_after_tap_ = 0;

  std::deque<MouseItem> mouse_queue_;
  uint64_t next_order_ = 0;
  bool mouse_seen_ = true;     // a mouse call came after the last mouse event was applied
  int polls_since_mouse_ = 2;  // keyboard polls since the last mouse event was applied
  int polls_since_seen_ = 0;   // keyboard polls after the mouse call that saw it
  int calls_since_seen_ = 0;   // mouse calls after the one that saw it
};

}  // namespace okapi::platform::host
