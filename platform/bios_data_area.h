// Addresses of the BIOS data area (segment 0040h) and of the other fixed places of the PC memory
// map that the BIOS, the drivers and the programs share.
#pragma once

#include <cstdint>

namespace okapi::platform::bda {

constexpr uint16_t kSegment = 0x0040;

constexpr uint16_t kEquipment = 0x10;      // word: equipment list
constexpr uint16_t kMemorySize = 0x13;     // word: base memory in KB
constexpr uint16_t kKeyboardFlags = 0x17;  // byte: shift states
constexpr uint16_t kKeyboardFlags2 = 0x18;
constexpr uint16_t kKeyboardHead = 0x1A;  // word: offset of the next key to read
constexpr uint16_t kKeyboardTail = 0x1C;  // word: offset where the next key goes
constexpr uint16_t kKeyboardBuffer = 0x1E;
constexpr uint16_t kKeyboardBufferEnd = 0x3E;  // one past the 16-word ring
constexpr uint16_t kVideoMode = 0x49;          // byte
constexpr uint16_t kColumns = 0x4A;            // word
constexpr uint16_t kPageSize = 0x4C;           // word: bytes per display page
constexpr uint16_t kPageStart = 0x4E;          // word: offset of the active page
constexpr uint16_t kCursorPositions = 0x50;    // 8 words: column low byte, row high byte
constexpr uint16_t kCursorShape = 0x60;        // word: end line low byte, start line high byte
constexpr uint16_t kActivePage = 0x62;         // byte
constexpr uint16_t kCrtcPort = 0x63;           // word: CRT controller base port (3B4h or 3D4h)
constexpr uint16_t kTicks = 0x6C;              // dword: timer ticks since midnight
constexpr uint16_t kMidnight = 0x70;           // byte: day rolled over
constexpr uint16_t kKeyboardBufferStartPtr = 0x80;
constexpr uint16_t kKeyboardBufferEndPtr = 0x82;
constexpr uint16_t kRowsMinusOne = 0x84;  // byte: kept by EGA and VGA BIOSes

// Keyboard flags (0040:0017).
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;

// Equipment word (0040:0010).
constexpr uint16_t kEquipDiskettes = 0x0001;      // at least one diskette drive
constexpr uint16_t kEquipCoprocessor = 0x0002;    // a numeric coprocessor
constexpr uint16_t kEquipVideoColour80 = 0x0020;  // bits 4-5: initial video mode 80 x 25 colour
constexpr uint16_t kEquipVideoMono = 0x0030;      // 80 x 25 monochrome
constexpr int kEquipDiskettesShift = 6;           // bits 6-7: diskette drives - 1
constexpr int kEquipSerialShift = 9;              // bits 9-11: serial ports
constexpr int kEquipParallelShift = 14;           // bits 14-15: parallel ports

// Ticks per day of the PC timer (18.2 Hz), at which the tick counter wraps.
constexpr uint32_t kTicksPerDay = 0x1800B0;

}  // namespace okapi::platform::bda
