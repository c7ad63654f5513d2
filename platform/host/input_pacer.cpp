#include "platform/host/input_pacer.h"

namespace okapi::platform::host {

namespace {
constexpr uint8_t kModifierBits = kModShift | kModCtrl | kModAlt;
constexpr int kPollsToRelease = 2;
}  // namespace

void InputPacer::Add(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::kKey:
      keys_.push_back({KeyItem::Kind::kKey, event.key,
                       static_cast<uint8_t>(event.modifiers & kModifierBits), event.pasted});
      return;
    case InputEvent::Kind::kModifiers:
      keys_.push_back(
          {KeyItem::Kind::kHeld, {}, static_cast<uint8_t>(event.modifiers & kModifierBits)});
      return;
    case InputEvent::Kind::kAltTap:
      keys_.push_back({KeyItem::Kind::kAltDown, {}, 0});
      keys_.push_back({KeyItem::Kind::kAltUp, {}, 0});
      return;
    case InputEvent::Kind::kMouse: {
      const MouseItem item{(event.column - 1) * 8, (event.row - 1) * 8, event.buttons,
                           event.buttons != queued_buttons_};
      queued_buttons_ = event.buttons;
      if (!item.button_change && !mouse_queue_.empty() && !mouse_queue_.back().button_change) {
        mouse_queue_.back() = item;  // only the latest position of a movement matters
      } else {
        mouse_queue_.push_back(item);
      }
      return;
    }
    case InputEvent::Kind::kKittySupported:
    case InputEvent::Kind::kDeviceAttributes:
      return;
  }
}

bool InputPacer::Apply() {
  const bool keys = ApplyKeys();
  const bool mouse = ApplyMouse();
  return keys || mouse;
}

void InputPacer::OnKeyboardPoll() {
  if (awaiting_sight_ && ++polls_since_change_ >= 1) awaiting_sight_ = false;
  if (phase_keys_ && keyboard_.Count() == 0) ++polls_after_read_;
}

bool InputPacer::ApplyKeys() {
  bool progress = false;
  while (!awaiting_sight_) {
    if (keys_.empty()) {
      if (shown_ == held_ || !PhaseOver()) break;
      Show(held_);
      progress = true;
      continue;
    }
    const KeyItem item = keys_.front();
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
        Show(static_cast<uint8_t>((shown_ & ~kModAlt) | (held_ & kModAlt)));
        break;
    }
    progress = true;
  }
  return progress;
}

bool InputPacer::ApplyMouse() {
  bool progress = false;
  while (!mouse_queue_.empty()) {
    const MouseItem item = mouse_queue_.front();
    if (item.button_change && !mouse_seen_) break;
    mouse_.Move(item.x, item.y);
    if (item.button_change) {
      mouse_.SetButtons(item.buttons);
      mouse_seen_ = false;
    }
    mouse_queue_.pop_front();
    progress = true;
  }
  return progress;
}

bool InputPacer::PhaseOver() const {
  return !phase_keys_ || (keyboard_.Count() == 0 && polls_after_read_ >= kPollsToRelease);
}

void InputPacer::Show(uint8_t modifiers) {
  if (modifiers == shown_) return;
  keyboard_.SetFlags(static_cast<uint8_t>((keyboard_.Flags() & ~kModifierBits) | modifiers));
  shown_ = modifiers;
  awaiting_sight_ = true;
  polls_since_change_ = 0;
  phase_keys_ = false;
  polls_after_read_ = 0;
}

}  // namespace okapi::platform::host
