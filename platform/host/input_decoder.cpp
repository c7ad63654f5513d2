#include "platform/host/input_decoder.h"

#include <optional>
#include <utility>

#include "platform/host/pc_key_map.h"
#include "platform/host/terminal_tokens.h"

namespace okapi::platform::host {

namespace {

// The tokenizer's terms and the mapping to PC keys.
using input::kEsc;
using input::KeyEvent;
using input::KeyId;
using input::kMaxSequenceLength;
using input::Nav;
using input::NextToken;
using input::PcPair;
using input::TextPair;
using input::Token;
using input::Utf8Key;

// How long a started sequence longer than an Escape and one byte waits for the rest. Terminals
// send a sequence in one write, so this is only ever reached by a sequence split in transit.
constexpr uint64_t kSequenceTimeoutMs = 250;

InputEvent Event(InputEvent::Kind kind, uint8_t mods = 0) {
  InputEvent e;
  e.kind = kind;
  e.modifiers = mods;
  return e;
}

InputEvent ModifiersEvent(uint8_t mods) {
  return Event(InputEvent::Kind::kModifiers, mods);
}

// The modifier set of the kitty modifier keys held (bit i = the modifier key of index i).
uint8_t HeldModifiers(uint16_t keys) {
  uint8_t m = 0;
  if (keys & (1u << 0 | 1u << 6)) m |= kModShift;
  if (keys & (1u << 1 | 1u << 7)) m |= kModCtrl;
  if (keys & (1u << 2 | 1u << 8)) m |= kModAlt;
  return m;
}

// A key event tells the full set of modifiers held; a modifier key whose release was missed
// (the window lost the focus meanwhile) is let go.
void ForgetReleased(uint16_t& keys, uint8_t reported, std::vector<InputEvent>& out) {
  const uint8_t before = HeldModifiers(keys);
  if (!(reported & kModShift)) keys &= static_cast<uint16_t>(~(1u << 0 | 1u << 6));
  if (!(reported & kModCtrl)) keys &= static_cast<uint16_t>(~(1u << 1 | 1u << 7));
  if (!(reported & kModAlt)) keys &= static_cast<uint16_t>(~(1u << 2 | 1u << 8));
  if (HeldModifiers(keys) != before) out.push_back(ModifiersEvent(HeldModifiers(keys)));
}

// Each notch of the mouse wheel is this many Up or Down keys, as terminals scroll with the wheel
// in their alternate screen (xterm's alternate-scroll mode).
constexpr int kKeysPerWheelNotch = 3;

// The cursor key a wheel report stands for: Up for a notch away from the user, Down for one
// towards. Nothing for other reports, sideways wheels and the release a terminal may report.
std::optional<Nav> WheelKey(const Token& t) {
  const int b = t.button_code;
  if (b < 0 || b > 255 || (b & (64 | 128)) != 64 || t.released || t.x < 1 || t.y < 1) {
    return std::nullopt;
  }
  if ((b & 3) == 0) return input::kUp;
  if ((b & 3) == 1) return input::kDown;
  return std::nullopt;
}

// Applies a mouse report to the buttons held. Wheel reports and reports off the screen give
// nothing.
std::optional<InputEvent> MouseEvent(const Token& t, uint16_t& buttons) {
  const int b = t.button_code;
  if (b < 0 || b > 255 || (b & (64 | 128)) || t.x < 1 || t.y < 1) return std::nullopt;
  const int low = b & 3;
  const uint16_t bit = low == 0 ? 1 : low == 1 ? 4 : low == 2 ? 2 : 0;
  if (b & 32) {
    // Motion moves the pointer and presses nothing: urxvt reports motion with no button held
    // with the code of the button pressed last. Motion reported with no button at all tells
    // that every button is up, whatever release was missed.
    if (bit == 0) buttons = 0;
  } else if (t.released && bit != 0) {
    buttons = static_cast<uint16_t>(buttons & ~bit);
  } else if (t.released || bit == 0) {
    buttons = 0;  // X10 release: all buttons up
  } else {
    buttons = static_cast<uint16_t>(buttons | bit);
  }
  InputEvent e = Event(InputEvent::Kind::kMouse);
  e.row = t.y;
  e.column = t.x;
  e.buttons = buttons;
  if (b & 4) e.modifiers |= kModShift;
  if (b & 8) e.modifiers |= kModAlt;
  if (b & 16) e.modifiers |= kModCtrl;
  return e;
}

constexpr std::string_view kPasteEnd = "\x1b[201~";

InputEvent PastedKey(KeyId key, uint32_t value) {
  InputEvent e = Event(InputEvent::Kind::kKey);
  e.key = *PcPair(key, value, 0);
  e.pasted = true;
  return e;
}

}  // namespace

void InputDecoder::SetKeys(KeyTable keys) {
  std::erase_if(keys, [](const KeySequence& k) {
    const std::string_view bytes = k.bytes;
    return bytes.size() < 3 || bytes.size() > kMaxSequenceLength || bytes[0] != kEsc ||
           bytes.starts_with("\x1b[<") || bytes.starts_with("\x1b[M") || k.key > NamedKey::kF10;
  });
  keys_ = std::move(keys);
}

void InputDecoder::Feed(std::string_view bytes, uint64_t now_ms, std::vector<InputEvent>& out) {
  ResolveStale(now_ms, out);
  quiet_ = false;
  const bool was_empty = pending_.empty();
  const size_t total = pending_.size() + bytes.size();
  pending_.append(bytes);
  Decode(false, out);
  if (was_empty || pending_.size() < total) pending_since_ms_ = now_ms;
}

void InputDecoder::Flush(uint64_t now_ms, std::vector<InputEvent>& out) {
  discarding_ = false;
  if (pasting_) {
    if (!quiet_ || now_ms < quiet_since_ms_) {
      quiet_ = true;
      quiet_since_ms_ = now_ms;
    } else if (now_ms - quiet_since_ms_ >= kPasteSilenceMs) {
      // The end marker is not coming: what is left of the paste is dropped.
      pasting_ = false;
      pending_.clear();
    }
    return;
  }
  ResolveStale(now_ms, out);
}

size_t InputDecoder::DecodePaste(std::string_view s, std::vector<InputEvent>& out) {
  const auto c = static_cast<unsigned char>(s[0]);
  const bool after_cr = paste_after_cr_;
  paste_after_cr_ = false;
  if (c == kEsc) {
    if (s.substr(0, kPasteEnd.size()) == kPasteEnd) {
      pasting_ = false;
      return kPasteEnd.size();
    }
    if (kPasteEnd.substr(0, s.size()) == s) {
      paste_after_cr_ = after_cr;
      return 0;
    }
    return 1;  // an Escape in pasted text is no key
  }
  if (c == '\r' || c == '\n') {
    // CR, LF and CR LF each end a line: Enter.
    if (c == '\n' && after_cr) return 1;
    out.push_back(PastedKey(KeyId::kEnter, 0));
    paste_after_cr_ = c == '\r';
    return 1;
  }
  if (c == '\t') {
    out.push_back(PastedKey(KeyId::kTab, 0));
    return 1;
  }
  if (c < 0x20 || c == 0x7F) return 1;  // other control codes in pasted text are no keys
  if (c < 0x80) {
    out.push_back(PastedKey(KeyId::kText, c));
    return 1;
  }
  const Token t = Utf8Key(s);
  if (t.type == Token::Type::kIncomplete) {
    paste_after_cr_ = after_cr;
    return 0;
  }
  if (t.type == Token::Type::kKey) {
    if (TextPair(t.value, 0)) out.push_back(PastedKey(KeyId::kText, t.value));
  }
  return t.length;
}

uint64_t InputDecoder::ResolveAtMs() const {
  // An Escape with at most one byte after it may be a key of its own or an Alt prefix.
  const bool escape_prefix =
      !awaiting_answers_ && pending_[0] == kEsc &&
      (pending_.size() == 1 ||
       (pending_.size() == 2 && (pending_[1] == kEsc || pending_[1] == '[' || pending_[1] == 'O')));
  return pending_since_ms_ + (escape_prefix ? kEscapeDelayMs : kSequenceTimeoutMs);
}

uint64_t InputDecoder::MsUntilResolved(uint64_t now_ms) const {
  if (pending_.empty() || pasting_) return UINT64_MAX;
  const uint64_t due = ResolveAtMs();
  return due > now_ms ? due - now_ms : 0;
}

void InputDecoder::ResolveStale(uint64_t now_ms, std::vector<InputEvent>& out) {
  if (pending_.empty() || pasting_) return;
  if (now_ms < pending_since_ms_) {  // the clock went back: wait afresh
    pending_since_ms_ = now_ms;
    return;
  }
  if (now_ms >= ResolveAtMs()) Decode(true, out);
}

void InputDecoder::Decode(bool at_end, std::vector<InputEvent>& out) {
  size_t pos = 0;
  while (pos < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(pos);
    if (pasting_) {
      const size_t used = DecodePaste(rest, out);
      if (used == 0) break;
      pos += used;
      continue;
    }
    if (discarding_) {
      const auto c = static_cast<unsigned char>(rest[0]);
      if (c >= 0x20 && c <= 0x7E) ++pos;
      if (c < 0x20 || c > 0x3F) discarding_ = false;
      continue;
    }
    // With the kitty protocol the Escape key comes as a sequence, so a lone ESC is the key.
    const bool lone_escape = kitty_ && !awaiting_answers_ && rest.size() == 1 && rest[0] == kEsc;
    const Token t = NextToken(rest, at_end || lone_escape, {keys_, keypad_keys_});
    if (t.type == Token::Type::kIncomplete) {
      if (at_end) pos = pending_.size();  // its rest never came: dropped
      break;
    }
    pos += t.length;
    switch (t.type) {
      case Token::Type::kIncomplete:
      case Token::Type::kNothing:
        break;
      case Token::Type::kSkip:
        discarding_ = true;
        break;
      case Token::Type::kKey: {
        if (!kitty_ && t.event != KeyEvent::kPress) break;  // only the protocol reports these
        if (t.reports_modifiers) ForgetReleased(modifier_keys_, t.modifiers, out);
        if (t.event == KeyEvent::kRelease) break;
        if (t.key == KeyId::kFunction && t.value == 10 && t.modifiers == 0) {
          // F10 alone stands for pressing and releasing Alt alone.
          if (t.event == KeyEvent::kPress) out.push_back(Event(InputEvent::Kind::kAltTap));
          break;
        }
        if (const std::optional<KeyPair> pair = PcPair(t.key, t.value, t.modifiers)) {
          InputEvent e = Event(InputEvent::Kind::kKey, t.modifiers);
          e.key = *pair;
          out.push_back(e);
        }
        break;
      }
      case Token::Type::kModifierKey:
        if (!kitty_ || t.event == KeyEvent::kRepeat) break;
        if (t.event == KeyEvent::kRelease) {
          modifier_keys_ = static_cast<uint16_t>(modifier_keys_ & ~(1u << t.value));
        } else {
          modifier_keys_ = static_cast<uint16_t>(modifier_keys_ | 1u << t.value);
        }
        out.push_back(ModifiersEvent(HeldModifiers(modifier_keys_)));
        break;
      case Token::Type::kMouse:
        if (const std::optional<Nav> nav = WheelKey(t)) {
          InputEvent e = Event(InputEvent::Kind::kKey);
          e.key = *PcPair(KeyId::kNav, *nav, 0);
          out.insert(out.end(), kKeysPerWheelNotch, e);
        } else if (const std::optional<InputEvent> e = MouseEvent(t, mouse_buttons_)) {
          out.push_back(*e);
        }
        break;
      case Token::Type::kKittySupported:
        if (awaiting_answers_) out.push_back(Event(InputEvent::Kind::kKittySupported));
        break;
      case Token::Type::kDeviceAttributes:
        if (awaiting_answers_) out.push_back(Event(InputEvent::Kind::kDeviceAttributes));
        break;
      case Token::Type::kPasteStart:
        pasting_ = true;
        paste_after_cr_ = false;
        break;
      case Token::Type::kFocusOut:
        // Keys released while another window had the focus never report their release.
        if (HeldModifiers(modifier_keys_) != 0) out.push_back(ModifiersEvent(0));
        modifier_keys_ = 0;
        break;
    }
  }
  pending_.erase(0, pos);
}

}  // namespace okapi::platform::host
