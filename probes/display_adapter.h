// Finds the display adapter and its monitor once per run, and with it the segment of the text
// video memory and the port to watch for retrace that the screen primitives use.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace okapi::probes {

// The display adapter and its monitor as AdapterType names them. The numbers are the codes the
// rest of the system stores and compares, so they never change.
enum MonitorType : int16_t {
  kMonochrome = 1,
  kHercules = 2,
  kCga = 3,
  kEgaMono = 4,
  kEgaColor = 5,
  kVgaMono = 6,
  kVgaColor = 7,
  kMcgaMono = 8,
  kMcgaColor = 9,
  kEgaCgaMonitor = 10,
  kIbm8514 = 11,
  // No probe returns 12; the startup-file editor still counts it among the colour monitors.
  kUnprobedColor = 12,
};

// The EGA, VGA and MCGA types, whose video memory the Memory report and the JSON report give.
constexpr bool ShowsVideoMemory(int16_t type) {
  return type >= kEgaMono && type <= kEgaCgaMonitor;
}

class DisplayAdapter {
 public:
  explicit DisplayAdapter(platform::Machine& machine) : machine_(machine) {}

  // kMonochrome to kIbm8514; probes on the first call, answers from the cache afterwards.
  int16_t AdapterType();
  // 0 without an EGA-class BIOS, else the BIOS memory code + 1 (1 = 64 KB ... 4 = 256 KB).
  int16_t EgaMemoryCode();

  // Set by the first AdapterType call; 0 until then.
  uint16_t VideoSegment = 0;
  // 3DAh when every video store must wait for a horizontal retrace (plain CGA), else 0.
  uint16_t RetracePort = 0;

 private:
  int16_t Probe();

  platform::Machine& machine_;
  int16_t AdapterResult = 0;
};

}  // namespace okapi::probes
