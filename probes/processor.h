// The processor generation, told apart by how the flags register behaves.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace okapi::probes {

// 86, 286, 386 or 486, found afresh on every call; the flags register is left as it was.
int16_t CpuType(platform::Machine& machine);

// The generation from how the flags register answered: bits 12-15 as read back after writing
// them clear and after writing them set, and whether the alignment check flag (bit 18 of the
// 32-bit flags) could be flipped. An 8086 keeps bits 12-15 set, a 286 keeps them clear, a 386
// cannot flip bit 18; anything later answers as a 486.
int16_t CpuTypeFromFlags(uint16_t after_clearing, uint16_t after_setting, bool alignment_flips);

// "80" and the generation: 8086, 80286, 80386 or 80486.
std::string CpuTypeText(int16_t cpu_type);

}  // namespace okapi::probes
