#include "platform/host/pc_key_map.h"

#include <array>
#include <string_view>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace okapi::platform::host::input {

namespace {

// Each cursor and editing key alone, with Ctrl and with Alt, in the order of Nav.
struct NavKeys {
  KeyPair plain;
  KeyPair ctrl;
  KeyPair alt;
};
constexpr NavKeys kNavKeys[] = {{keys::kUp, keys::kCtrlUp, keys::kAltUp},
                                {keys::kDown, keys::kCtrlDown, keys::kAltDown},
                                {keys::kLeft, keys::kCtrlLeft, keys::kAltLeft},
                                {keys::kRight, keys::kCtrlRight, keys::kAltRight},
                                {keys::kHome, keys::kCtrlHome, keys::kAltHome},
                                {keys::kEnd, keys::kCtrlEnd, keys::kAltEnd},
                                {keys::kPgUp, keys::kCtrlPgUp, keys::kAltPgUp},
                                {keys::kPgDn, keys::kCtrlPgDn, keys::kAltPgDn},
                                {keys::kIns, keys::kCtrlIns, keys::kAltIns},
                                {keys::kDel, keys::kCtrlDel, keys::kAltDel}};

// US layout: the scan code of the key that types each printable ASCII character.
constexpr std::array<uint8_t, 128> MakeScanCodes() {
  std::array<uint8_t, 128> scan{};
  struct Row {
    const char* plain;
    const char* shifted;
    uint8_t first;
  };
  const Row rows[] = {{"1234567890-=", "!@#$%^&*()_+", 2},
                      {"qwertyuiop[]", "QWERTYUIOP{}", 16},
                      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
                      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43}};
  for (const Row& row : rows) {
    for (int i = 0; row.plain[i] != 0; ++i) {
      scan[static_cast<unsigned char>(row.plain[i])] = static_cast<uint8_t>(row.first + i);
      scan[static_cast<unsigned char>(row.shifted[i])] = static_cast<uint8_t>(row.first + i);
    }
  }
  scan[' '] = 57;
  return scan;
}
constexpr std::array<uint8_t, 128> kScanCodes = MakeScanCodes();

bool IsLetter(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The control code Ctrl gives with the key of a character.
constexpr uint8_t Control(char c) {
  return static_cast<uint8_t>(c & 0x1F);
}

// The keypad of a terminal has keys a PC's lacks: its comma stands for the point, its = for the
// main keyboard's.
uint8_t KeypadScan(uint32_t c) {
  const auto key = static_cast<char>(c);
  if (key == ',') return keys::KeypadScan('.');
  if (key == '=') return kScanCodes['='];
  return keys::KeypadScan(key);
}

uint8_t FunctionScan(uint32_t number, uint8_t mods) {
  const bool alt = mods & kModAlt;
  const bool ctrl = mods & kModCtrl;
  const bool shift = mods & kModShift;
  if (number <= 10) {
    const KeyPair f1 = alt     ? keys::kAltF1
                       : ctrl  ? keys::kCtrlF1
                       : shift ? keys::kShiftF1
                               : keys::kF1;
    return static_cast<uint8_t>(f1.scan + static_cast<int>(number) - 1);
  }
  const KeyPair f11 = alt     ? keys::kAltF11
                      : ctrl  ? keys::kCtrlF11
                      : shift ? keys::kShiftF11
                              : keys::kF11;
  return static_cast<uint8_t>(number == 11 ? f11.scan : f11.scan + 1);
}

}  // namespace

std::optional<KeyPair> TextPair(uint32_t c, uint8_t mods) {
  if (c >= 0x80) {
    // Only the upper half: the glyphs of the control codes would read as control keys.
    const std::optional<uint8_t> code = UnicodeToCp437(static_cast<char32_t>(c));
    if (!code || *code < 0x80) return std::nullopt;
    return KeyPair{*code, 0};
  }
  if (c < 0x20 || c == 0x7F) return std::nullopt;
  const uint8_t scan = kScanCodes[c];
  if (mods & kModAlt) {
    if (c == ' ') return KeyPair{' ', scan};
    // Alt with the digit row, 1 to =, has codes of its own.
    if (scan >= kScanCodes['1'] && scan <= kScanCodes['=']) {
      return keys::Extended(static_cast<uint8_t>(keys::kAlt1.scan + scan - kScanCodes['1']));
    }
    return keys::Extended(scan);
  }
  if (mods & kModCtrl) {
    if (IsLetter(c)) return KeyPair{Control(static_cast<char>(c)), scan};
    switch (scan) {
      case kScanCodes['@']:
        return KeyPair{Control('@'), scan};
      case kScanCodes['^']:
        return KeyPair{Control('^'), scan};
      case kScanCodes['_']:
        return KeyPair{Control('_'), scan};
      case kScanCodes['[']:
        return KeyPair{Control('['), scan};
      case kScanCodes[']']:
        return KeyPair{Control(']'), scan};
      case kScanCodes['\\']:
        return KeyPair{Control('\\'), scan};
      case kScanCodes[' ']:
        return KeyPair{' ', scan};
      default:
        return std::nullopt;  // no code on a PC
    }
  }
  return KeyPair{static_cast<uint8_t>(c), scan};
}

std::optional<KeyPair> PcPair(KeyId key, uint32_t value, uint8_t mods) {
  const bool alt = mods & kModAlt;
  const bool ctrl = mods & kModCtrl;
  switch (key) {
    case KeyId::kText:
      return TextPair(value, mods);
    case KeyId::kKeypad:
      // With Shift the keypad's digits and point are its cursor and editing keys, as a PC with
      // NumLock on gives them (Shift with the keypad's arrows marks a block in the editor).
      if ((mods & kModShift) && value != '5' &&
          std::string_view("0123456789.").find(static_cast<char>(value)) !=
              std::string_view::npos) {
        return keys::Extended(KeypadScan(value));
      }
      return KeyPair{static_cast<uint8_t>(value), KeypadScan(value)};
    case KeyId::kKeypadEnter:
      return alt ? keys::kAltKeypadEnter : ctrl ? keys::kCtrlEnter : keys::kEnter;
    case KeyId::kTab:
      return alt                  ? keys::kAltTab
             : ctrl               ? keys::kCtrlTab
             : (mods & kModShift) ? keys::kShiftTab
                                  : keys::kTab;
    case KeyId::kEnter:
      return alt ? keys::kAltEnter : ctrl ? keys::kCtrlEnter : keys::kEnter;
    case KeyId::kBackspace:
      return alt ? keys::kAltBackspace : ctrl ? keys::kCtrlBackspace : keys::kBackspace;
    case KeyId::kEscape:
      return alt ? keys::kAltEscape : keys::kEscape;
    case KeyId::kNav: {
      const NavKeys& k = kNavKeys[value];
      return alt ? k.alt : ctrl ? k.ctrl : k.plain;
    }
    case KeyId::kFunction:
      return keys::Extended(FunctionScan(value, mods));
  }
  return std::nullopt;
}

}  // namespace okapi::platform::host::input
