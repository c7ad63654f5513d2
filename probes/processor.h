// The processor generation, told apart by how the flags register behaves.
#pragma once

#include <cstdint>
#include <string>

namespace okapi::probes {

// "80" and the generation: 8086, 80286, 80386 or 80486.
std::string CpuTypeText(int16_t cpu_type);

}  // namespace okapi::probes
