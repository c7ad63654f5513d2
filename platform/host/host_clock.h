// The host's clock as the PC sees it: the local date and time for DOS, the BIOS tick count since
// local midnight, and a monotonic millisecond clock for input timing.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/machine.h"

namespace okapi::platform::host {

constexpr int64_t kMicrosPerDay = 86400LL * 1000000;

// BIOS ticks (1573040 a day, about 18.2 a second) at `micros` microseconds after midnight.
uint32_t TicksAtMicros(int64_t micros);
// Microseconds from `micros` after midnight until the next tick begins (at least 1).
int64_t MicrosToNextTick(int64_t micros);
// Microseconds from `micros` until the next whole tenth of a second (at least 1).
int64_t MicrosToNextTenth(int64_t micros);

// One reading of the local clock.
struct LocalTime {
  DosDate date;
  DosTime time;
  int64_t micros_since_midnight = 0;
  int32_t day = 0;  // changes at each local midnight (year * 400 + day of the year)
};

class HostClock {
 public:
  LocalTime Now();
  // Async-signal-safe: the terminal's restore in a signal handler keeps its deadline with it.
  static uint64_t MonotonicMs();
  static uint64_t MonotonicMicros();

 private:
  // The calendar is looked up once per second; within the second only the microseconds move.
  time_t cached_second_ = -1;
  LocalTime cached_{};
};

}  // namespace okapi::platform::host
