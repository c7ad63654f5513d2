#include "platform/host/pc_key_map.h"

#include <array>
#include <string_view>

#include "platform/cp437.h"

namespace okapi::platform::host::input {

namespace {

struct NavScans {
  uint8_t plain;
  uint8_t ctrl;
  uint8_t alt;
};
constexpr NavScans kNavScans[] = {{72, 141, 152}, {80, 145, 160}, {75, 115, 155}, {77, 116, 157},
                                  {71, 119, 151}, {79, 117, 159}, {73, 132, 153}, {81, 118, 161},
                                  {82, 146, 162}, {83, 147, 163}};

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

uint8_t KeypadScan(uint32_t c) {
  constexpr std::string_view kKeys = "0123456789.,+-*/=";
  constexpr uint8_t kScans[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 83, 83, 78, 74, 55, 53, 13};
  const size_t at = kKeys.find(static_cast<char>(c));
  return at == std::string_view::npos ? 0 : kScans[at];
}

uint8_t FunctionScan(uint32_t number, uint8_t mods) {
  const bool alt = mods & kModAlt;
  const bool ctrl = mods & kModCtrl;
  const bool shift = mods & kModShift;
  if (number <= 10) {
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return static_cast<uint8_t>(base + static_cast<int>(number) - 1);
  }
  const int offset = alt ? 6 : ctrl ? 4 : shift ? 2 : 0;
  return static_cast<uint8_t>((number == 11 ? 133 : 134) + offset);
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
    // Alt with the digit row: 1 to = are 120 to 131.
    return KeyPair{0, static_cast<uint8_t>(scan <= 13 ? scan + 118 : scan)};
  }
  if (mods & kModCtrl) {
    if (IsLetter(c)) return KeyPair{static_cast<uint8_t>(c & 0x1F), scan};
    switch (scan) {
      case 3:  // 2 @
        return KeyPair{0, scan};
      case 7:  // 6 ^
        return KeyPair{30, scan};
      case 12:  // - _
        return KeyPair{31, scan};
      case 26:  // [ {
        return KeyPair{27, scan};
      case 27:  // ] }
        return KeyPair{29, scan};
      case 43:  // \ |
        return KeyPair{28, scan};
      case 57:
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
        return KeyPair{0, KeypadScan(value)};
      }
      return KeyPair{static_cast<uint8_t>(value), KeypadScan(value)};
    case KeyId::kKeypadEnter:
      return alt ? KeyPair{0, 166} : ctrl ? KeyPair{10, 28} : KeyPair{13, 28};
    case KeyId::kTab:
      return alt                  ? KeyPair{0, 165}
             : ctrl               ? KeyPair{0, 148}
             : (mods & kModShift) ? KeyPair{0, 15}
                                  : KeyPair{9, 15};
    case KeyId::kEnter:
      return alt ? KeyPair{0, 28} : ctrl ? KeyPair{10, 28} : KeyPair{13, 28};
    case KeyId::kBackspace:
      return alt ? KeyPair{0, 14} : ctrl ? KeyPair{127, 14} : KeyPair{8, 14};
    case KeyId::kEscape:
      return alt ? KeyPair{0, 1} : KeyPair{27, 1};
    case KeyId::kNav: {
      const NavScans& s = kNavScans[value];
      return KeyPair{0, alt ? s.alt : ctrl ? s.ctrl : s.plain};
    }
    case KeyId::kFunction:
      return KeyPair{0, FunctionScan(value, mods)};
  }
  return std::nullopt;
}

}  // namespace okapi::platform::host::input
