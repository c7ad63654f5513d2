// What the BIOS sets up at boot from the machine's facts: the equipment word and memory size in
// the BIOS data area, the memory sizes in the CMOS set-up memory and the date in the ROM.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cmos.h"
#include "platform/host_facts.h"
#include "platform/memory.h"

namespace okapi::platform {

// The equipment word for these facts on a display with this CRT controller (low byte).
uint16_t EquipmentWordFor(const HostFacts& facts, uint8_t crtc_low);
// Memory above 1 MB in KB as the CMOS keeps it: a 16-bit figure that stops at 65535.
uint16_t ExtendedMemoryK(const HostFacts& facts);
// The 8 date characters at F000:FFF5, a zero byte after them and the model byte.
void WriteRomDate(Memory& memory, std::string_view date);
// Equipment word, memory size, CMOS memory registers and ROM date.
void WriteBootFacts(const HostFacts& facts, uint8_t crtc_low, Memory& memory, Cmos& cmos);

}  // namespace okapi::platform
