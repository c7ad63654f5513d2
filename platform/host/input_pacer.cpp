/*
 * Queues the decoded terminal events and hands them to the BIOS keyboard and mouse at a pace a
 * polling program can follow. Add tags every key, modifier change, Alt tap and mouse report with a
 * running order number, and each Apply call moves out what may go next in that order. A key whose
 * modifiers differ from those in the BIOS flags first changes the flags and then waits for a
 * keyboard poll (OnKeyboardPoll), so the program sees the shift state before the key. Mouse
 * reports wait behind keys that came earlier.
 */
#include "platform/host/input_pacer.h"

namespace okapi::platform::host {

namespace {
constexpr uint8_t kModifierBits = kModShift | kModCtrl | kModAlt;
constexpr int kPollsToRelease = 2;
constexpr int kPollsAfterTap = 2;
}  // namespace

void InputPacer::Add(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::kKey:
      // Only the Shift, Ctrl and Alt bits are kept; any other bits in the event's modifiers are
      // dropped.
      keys_.push_back({KeyItem::Kind::kKey, event.key,
                       static_cast<uint8_t>(event.modifiers & kModifierBits), event.pasted,
                       next_order_++});
      return;
    case InputEvent::Kind::kModifiers:
      keys_.push_back({KeyItem::Kind::kHeld,
                       {},
                       static_cast<uint8_t>(event.modifiers & kModifierBits),
                       false,
                       next_order_++});
      return;
    case InputEvent::Kind::kAltTap:
      // Two items with their own order numbers, so the Alt press and its release are each shown
      // and seen separately.
      keys_.push_back({KeyItem::Kind::kAltDown, {}, 0, false, next_order_++});
      keys_.push_back({KeyItem::Kind::kAltUp, {}, 0, false, next_order_++});
      return;
    case InputEvent::Kind::kMouse:
      mouse_queue_.push_back(
          {(event.column - 1) * 8, (event.row - 1) * 8, event.buttons, next_order_++});
      return;
    case InputEvent::Kind::kKittySupported:
    case InputEvent::Kind::kDeviceAttributes:
      // Answers to the start-up queries are no input for the program.
      return;
  }
}

bool InputPacer::Apply() {
  // Both calls are made before combining, so the mouse queue advances even when keys made
  // progress.
  const bool keys = ApplyKeys();
  const bool mouse = ApplyMouse();
  return keys || mouse;
}

void InputPacer::OnKeyboardPoll() {
  if (!awaiting_sight_ && hold_after_tap_ > 0) --hold_after_tap_;
  // Show resets polls_since_change_ to 0, so the first poll after a flag change ends the wait.
  if (awaiting_sight_ && ++polls_since_change_ >= 1) awaiting_sight_ = false;
  // Counts the polls that found the buffer empty since this phase's keys were stored.
  if (phase_keys_ && keyboard_.Count() == 0) ++polls_after_read_;
  if (polls_since_mouse_ < 2) ++polls_since_mouse_;
  if (mouse_seen_ && polls_since_seen_ < 1) ++polls_since_seen_;
}

void InputPacer::OnMouseCall() {
  if (mouse_seen_) {
    ++calls_since_seen_;
  } else {
    mouse_seen_ = true;
  }
}

bool InputPacer::ApplyKeys() {
  bool progress = false;
  while (!awaiting_sight_) {
    if (keys_.empty()) {
      // With the queue drained, the held modifiers are shown again once the keys stored under
      // other flags have been read.
      if (shown_ == held_ || !PhaseOver()) break;
      Show(held_);
      progress = true;
      continue;
    }
    const KeyItem item = keys_.front();
    // After an Alt tap, keys wait kPollsAfterTap polls so the program sees the release alone.
    if (item.kind == KeyItem::Kind::kKey && hold_after_tap_ > 0) break;
    // A mouse event that came first is seen first.
    if (!MouseSeenOrPassed() ||
        (!mouse_queue_.empty() && mouse_queue_.front().order < item.order)) {
      break;
    }
    if (item.kind == KeyItem::Kind::kKey && item.modifiers == shown_) {
      if (!keyboard_.Store(item.key, item.pasted)) break;  // the buffer is full: the key waits here
      keys_.pop_front();
      phase_keys_ = true;
      polls_after_read_ = 0;
      progress = true;
      continue;
    }
    if (!PhaseOver()) break;
    switch (item.kind) {
      case KeyItem::Kind::kKey:
        // The key stays queued; awaiting_sight_ is now set, so the loop ends here.
        Show(item.modifiers);  // the key itself follows once the change has been seen
        break;
      case KeyItem::Kind::kHeld:
        held_ = item.modifiers;
        keys_.pop_front();
        Show(held_);
        break;
      case KeyItem::Kind::kAltDown:
        keys_.pop_front();
        Show(static_cast<uint8_t>(shown_ | kModAlt));
        break;
      case KeyItem::Kind::kAltUp:
        keys_.pop_front();
        // Alt stays set when the user still holds it.
        Show(static_cast<uint8_t>((shown_ & ~kModAlt) | (held_ & kModAlt)));
        hold_after_tap_ = kPollsAfterTap;
        break;
    }
    progress = true;
  }
  return progress;
}

bool InputPacer::ApplyMouse() {
  bool progress = false;
  while (!mouse_queue_.empty() && MouseSettled()) {
    const MouseItem item = mouse_queue_.front();
    // Keys that came first are read first (the keys in the BIOS buffer all came before it).
    if (keyboard_.Count() > 0 || (!keys_.empty() && keys_.front().order < item.order)) break;
    mouse_.Move(item.x, item.y);
    mouse_.SetButtons(item.buttons);
    mouse_seen_ = false;
    polls_since_mouse_ = 0;
    polls_since_seen_ = 0;
    calls_since_seen_ = 0;
    mouse_queue_.pop_front();
    progress = true;
  }
  return progress;
}

bool InputPacer::PhaseOver() const {
  // Over when no key was stored since the last flag change, or when the buffer is empty and
  // kPollsToRelease polls have followed.
  return !phase_keys_ || (keyboard_.Count() == 0 && polls_after_read_ >= kPollsToRelease);
}

void InputPacer::Show(uint8_t modifiers) {
  // Unchanged flags start no wait.
  if (modifiers == shown_) return;
  keyboard_.SetFlags(static_cast<uint8_t>((keyboard_.Flags() & ~kModifierBits) | modifiers));
  shown_ = modifiers;
  awaiting_sight_ = true;
  polls_since_change_ = 0;
  phase_keys_ = false;
  polls_after_read_ = 0;
}

}  // namespace okapi::platform::host
