/*
 * Keeps the register number a port 70h write selects, with the NMI mask bit removed, and stores
 * 16-bit figures low byte first.
 */
#include "platform/cmos.h"

#include "platform/pc_hardware.h"

namespace okapi::platform {

void Cmos::Select(uint8_t value) {
  selected_ = static_cast<uint8_t>(value & ~hw::kCmosNmiMask);
}

void Cmos::SetWord(uint8_t low_register, uint16_t value) {
  registers[low_register] = static_cast<uint8_t>(value & 0xFF);
  registers[low_register + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace okapi::platform
