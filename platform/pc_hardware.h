// The fixed I/O ports, controller values and ROM places of the PC that the BIOS, the drivers and
// the programs share. The BIOS data area offsets are in bios_data_area.h.
#pragma once

#include <cstdint>

namespace okapi::platform::hw {

// Video: the low byte of the CRT controller port (BIOS data area 0063h) tells the controllers
// apart, 3B4h monochrome and 3D4h colour; their status ports carry the retrace bit (colour) and
// the bit that toggles on a Hercules card (monochrome).
constexpr uint8_t kMonoCrtcLow = 0xB4;
constexpr uint8_t kColourCrtcLow = 0xD4;
constexpr uint16_t kMonoStatusPort = 0x3BA;
constexpr uint16_t kCgaStatusPort = 0x3DA;
constexpr uint8_t kRetraceBit = 0x01;
constexpr uint8_t kHerculesToggleBit = 0x80;

// CMOS set-up memory: register select (bit 7 masks NMI) and data.
constexpr uint16_t kCmosSelect = 0x70;
constexpr uint16_t kCmosData = 0x71;
constexpr uint8_t kCmosNmiMask = 0x80;
constexpr uint8_t kCmosBaseLow = 0x15;  // base memory in KB, low and high byte
constexpr uint8_t kCmosBaseHigh = 0x16;
constexpr uint8_t kCmosExtendedLow = 0x17;  // memory above 1 MB in KB, low and high byte
constexpr uint8_t kCmosExtendedHigh = 0x18;

// The system ROM: the BIOS date "MM/DD/YY" at F000:FFF5, a zero byte after it, then the model
// byte (FCh: an AT-class machine).
constexpr uint16_t kRomSegment = 0xF000;
constexpr uint16_t kRomDate = 0xFFF5;
constexpr int kRomDateLength = 8;
constexpr uint16_t kRomModel = 0xFFFE;
constexpr uint8_t kModelAt = 0xFC;

// The speaker: timer channel 2 (programmed through the timer's control port) makes the tone,
// and the two low bits of port 61h gate the timer and the speaker on.
constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kSpeakerTimerPort = 0x42;
constexpr uint16_t kSpeakerGatePort = 0x61;
constexpr uint8_t kSpeakerOn = 0x03;

// Conventional memory of every machine here, in KB.
constexpr uint16_t kBaseMemoryK = 640;

}  // namespace okapi::platform::hw
