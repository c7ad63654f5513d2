// Finds the display adapter and its monitor once per run, and with it the segment of the text
// video memory and the port to watch for retrace that the screen primitives use.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace okapi::probes {

class DisplayAdapter {
 public:
  explicit DisplayAdapter(platform::Machine& machine) : machine_(machine) {}

  // MonitorType 1-11; probes on the first call, answers from the cache afterwards.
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
