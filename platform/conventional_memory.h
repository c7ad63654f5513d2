// The conventional memory left for the program's own allocations: a 640 KB arena less what DOS,
// the drivers and the program's code take (a fixed resident size), less the buffers the program
// holds at the moment.
#pragma once

#include <cstdint>

namespace okapi::platform {

class ConventionalMemory {
 public:
  static constexpr uint32_t kArenaBytes = 640 * 1024;
  static constexpr uint32_t kResidentBytes = 201 * 1024;

  uint32_t FreeBytes() const { return held_ >= kFreeAtStart ? 0 : kFreeAtStart - held_; }
  // A buffer taken from or given back to the arena.
  void Hold(uint32_t bytes) { held_ += bytes; }
  void Release(uint32_t bytes) { held_ = bytes >= held_ ? 0 : held_ - bytes; }

 private:
  static constexpr uint32_t kFreeAtStart = kArenaBytes - kResidentBytes;
  uint32_t held_ = 0;
};

}  // namespace okapi::platform
