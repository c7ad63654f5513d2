#include "probes/processor.h"

namespace okapi::probes {

namespace {

constexpr uint16_t kHighFlags = 0xF000;

}  // namespace

int16_t CpuTypeFromFlags(uint16_t after_clearing, uint16_t after_setting, bool alignment_flips) {
  if ((after_clearing & kHighFlags) == kHighFlags) return 86;
  if ((after_setting & kHighFlags) == 0) return 286;
  return alignment_flips ? 486 : 386;
}

std::string CpuTypeText(int16_t cpu_type) {
  return "80" + std::to_string(cpu_type);
}

}  // namespace okapi::probes
