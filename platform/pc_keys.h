// The keys of a PC keyboard (US layout) as the BIOS puts them in the keyboard buffer, each named
// once as its pair of ASCII code and scan code. A key that types a character or a control code
// has that ASCII code; the cursor, editing and function keys and the Alt combinations are
// extended keys: ASCII code 0, told apart by the scan code alone.
//
// The program reads keys in two other forms, both made from the pair here and nowhere else: the
// one-number code that peeking at the keyboard gives (the ASCII code, or minus the scan code of
// an extended key: Up is -72) and the key string that taking a key gives (the ASCII code as one
// byte, or 0 and the scan code: Up is "\0H"). Code that switches over scan codes uses a key's
// `scan`, code that switches over typed bytes its `ascii`.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keyboard_bios.h"

namespace okapi::platform::keys {

// The pair of the extended key with this scan code.
constexpr KeyPair Extended(uint8_t scan) {
  return KeyPair{0, scan};
}

// Keys with an ASCII code.
constexpr KeyPair kBackspace{8, 14};
constexpr KeyPair kTab{9, 15};
constexpr KeyPair kEnter{13, 28};
constexpr KeyPair kEscape{27, 1};
constexpr KeyPair kCtrlBackspace{127, 14};
constexpr KeyPair kCtrlEnter{10, 28};  // line feed
constexpr KeyPair kCtrlN{14, 49};
constexpr KeyPair kCtrlP{16, 25};
constexpr KeyPair kCtrlY{25, 21};

// Extended keys of the typing keys.
constexpr KeyPair kAltEscape = Extended(1);
constexpr KeyPair kAltBackspace = Extended(14);
constexpr KeyPair kShiftTab = Extended(15);
constexpr KeyPair kAltEnter = Extended(28);
constexpr KeyPair kAltS = Extended(31);
constexpr KeyPair kAlt1 = Extended(120);  // Alt+2 to Alt+0, Alt+- and Alt+= follow in order
constexpr KeyPair kCtrlTab = Extended(148);
constexpr KeyPair kAltTab = Extended(165);
constexpr KeyPair kAltKeypadEnter = Extended(166);

// Function keys: F2 to F10 follow F1 in order, F12 follows F11.
constexpr KeyPair kF1 = Extended(59);
constexpr KeyPair kShiftF1 = Extended(84);
constexpr KeyPair kCtrlF1 = Extended(94);
constexpr KeyPair kAltF1 = Extended(104);
constexpr KeyPair kF11 = Extended(133);
constexpr KeyPair kShiftF11 = Extended(135);
constexpr KeyPair kCtrlF11 = Extended(137);
constexpr KeyPair kAltF11 = Extended(139);

// Cursor and editing keys.
constexpr KeyPair kHome = Extended(71);
constexpr KeyPair kUp = Extended(72);
constexpr KeyPair kPgUp = Extended(73);
constexpr KeyPair kLeft = Extended(75);
constexpr KeyPair kRight = Extended(77);
constexpr KeyPair kEnd = Extended(79);
constexpr KeyPair kDown = Extended(80);
constexpr KeyPair kPgDn = Extended(81);
constexpr KeyPair kIns = Extended(82);
constexpr KeyPair kDel = Extended(83);

constexpr KeyPair kCtrlLeft = Extended(115);
constexpr KeyPair kCtrlRight = Extended(116);
constexpr KeyPair kCtrlEnd = Extended(117);
constexpr KeyPair kCtrlPgDn = Extended(118);
constexpr KeyPair kCtrlHome = Extended(119);
constexpr KeyPair kCtrlPgUp = Extended(132);
constexpr KeyPair kCtrlUp = Extended(141);
constexpr KeyPair kCtrlDown = Extended(145);
constexpr KeyPair kCtrlIns = Extended(146);
constexpr KeyPair kCtrlDel = Extended(147);

constexpr KeyPair kAltHome = Extended(151);
constexpr KeyPair kAltUp = Extended(152);
constexpr KeyPair kAltPgUp = Extended(153);
constexpr KeyPair kAltLeft = Extended(155);
constexpr KeyPair kAltRight = Extended(157);
constexpr KeyPair kAltEnd = Extended(159);
constexpr KeyPair kAltDown = Extended(160);
constexpr KeyPair kAltPgDn = Extended(161);
constexpr KeyPair kAltIns = Extended(162);
constexpr KeyPair kAltDel = Extended(163);

// The scan code of the keypad key that types `c` with NumLock on, 0 for none. The digits and
// the point are the cursor and editing keys as well: with NumLock off, or Shift held with it on,
// they give those keys (8 is Up, the point is Del).
constexpr uint8_t KeypadScan(char c) {
  switch (c) {
    case '0':
      return kIns.scan;
    case '1':
      return kEnd.scan;
    case '2':
      return kDown.scan;
    case '3':
      return kPgDn.scan;
    case '4':
      return kLeft.scan;
    case '5':
      return 76;
    case '6':
      return kRight.scan;
    case '7':
      return kHome.scan;
    case '8':
      return kUp.scan;
    case '9':
      return kPgUp.scan;
    case '.':
      return kDel.scan;
    case '+':
      return 78;
    case '-':
      return 74;
    case '*':
      return 55;
    case '/':
      return 53;
    default:
      return 0;
  }
}

// The keys of the enhanced keyboard's separate cursor block come with E0h in place of the 0.
constexpr uint8_t kExtendedPrefix = 0xE0;

constexpr bool IsExtended(KeyPair key) {
  return key.ascii == 0 || (key.ascii == kExtendedPrefix && key.scan != 0);
}

// The one-number code: the ASCII code, or minus the scan code of an extended key.
constexpr int16_t Code(KeyPair key) {
  return IsExtended(key) ? static_cast<int16_t>(-key.scan) : int16_t{key.ascii};
}

// The key string: the ASCII code as one byte, or 0 and the scan code of an extended key.
inline std::string String(KeyPair key) {
  if (IsExtended(key)) return std::string{'\0', static_cast<char>(key.scan)};
  return std::string(1, static_cast<char>(key.ascii));
}

}  // namespace okapi::platform::keys
