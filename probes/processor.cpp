#include "probes/processor.h"

namespace okapi::probes {

std::string CpuTypeText(int16_t cpu_type) {
  return "80" + std::to_string(cpu_type);
}

}  // namespace okapi::probes
