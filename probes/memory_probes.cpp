#include "probes/memory_probes.h"

#include <algorithm>

namespace okapi::probes {

namespace {

// Added to the free kilobytes in every case.
constexpr int64_t kProgramLoadK = 132;
constexpr uint16_t kCmosIndexPort = 0x70;
constexpr uint16_t kCmosDataPort = 0x71;
constexpr uint8_t kCmosExtendedLow = 0x17;
constexpr uint8_t kCmosExtendedHigh = 0x18;

}  // namespace

uint16_t XmsVersionNumber(uint16_t bcd) {
  return static_cast<uint16_t>((bcd >> 8) * 100 + ((bcd >> 4) & 0x0F) * 10 + (bcd & 0x0F));
}

uint16_t EmsVersionNumber(uint8_t bcd) {
  return static_cast<uint16_t>(((bcd >> 4) * 10 + (bcd & 0x0F)) * 10);
}

uint16_t ConventionalKFor(int16_t cpu_type, uint16_t cmos_k, uint16_t bios_k) {
  return cpu_type >= 286 ? cmos_k : bios_k;
}

int32_t AvailableKFrom(uint32_t free_bytes, uint16_t conventional_k) {
  const int64_t available = int64_t{free_bytes / 1024} + kProgramLoadK;
  return static_cast<int32_t>(std::min<int64_t>(available, conventional_k));
}

uint8_t CmosRead(platform::Machine& machine, uint8_t reg) {
  machine.DisableInterrupts();
  machine.Out(kCmosIndexPort, reg);
  const uint8_t value = machine.In(kCmosDataPort);
  machine.EnableInterrupts();
  return value;
}

uint16_t CmosWord(uint8_t low, uint8_t high) {
  return static_cast<uint16_t>(low + 256 * high);
}

uint16_t ExtendedK(platform::Machine& machine) {
  const uint8_t low = CmosRead(machine, kCmosExtendedLow);
  const uint8_t high = CmosRead(machine, kCmosExtendedHigh);
  return CmosWord(low, high);
}

}  // namespace okapi::probes
