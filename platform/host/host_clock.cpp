/*
 * Turns the host's realtime clock into the local date, the time and the microseconds since
 * midnight, and turns that position into BIOS ticks and countdowns to the next tick and the next
 * tenth. Now breaks the calendar down once per second and adds only the part within the second on
 * each call. The tick helpers work from the microsecond count alone. Monotonic readings are
 * separate and do not follow changes to the wall clock.
 */
#include "platform/host/host_clock.h"

#include <algorithm>

namespace okapi::platform::host {

namespace {
constexpr int64_t kTicksPerDay = 1573040;
}

uint32_t TicksAtMicros(int64_t micros) {
  // The clamp keeps the result in 0..1573039 even for negative or over-long input; the product
  // stays under about 1.4e17, well inside int64.
  micros = std::clamp<int64_t>(micros, 0, kMicrosPerDay - 1);
  return static_cast<uint32_t>(micros * kTicksPerDay / kMicrosPerDay);
}

int64_t MicrosToNextTick(int64_t micros) {
  const int64_t next = static_cast<int64_t>(TicksAtMicros(micros)) + 1;
  // First microsecond whose tick count reaches `next`.
  const int64_t start = (next * kMicrosPerDay + kTicksPerDay - 1) / kTicksPerDay;
  // Never 0, so a caller never waits for nothing; at the last microsecond of the day, start is the
  // length of the day.
  return std::max<int64_t>(1, start - micros);
}

int64_t MicrosToNextTenth(int64_t micros) {
  constexpr int64_t kTenth = 100000;
  // The double modulo keeps the remainder in 0..99999 even for negative input: 250000 gives 50000,
  // and an exact 300000 gives a full 100000.
  const int64_t into = ((micros % kTenth) + kTenth) % kTenth;
  return kTenth - into;
}

LocalTime HostClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // localtime_r runs only when the second differs from the cached one.
  if (now.tv_sec != cached_second_) {
    tm local{};
    localtime_r(&now.tv_sec, &local);
    cached_second_ = now.tv_sec;
    cached_.date = {static_cast<uint16_t>(local.tm_year + 1900),
                    static_cast<uint8_t>(local.tm_mon + 1), static_cast<uint8_t>(local.tm_mday),
                    static_cast<uint8_t>(local.tm_wday)};
    cached_.time = {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                    static_cast<uint8_t>(std::min(local.tm_sec, 59)), 0};
    cached_.micros_since_midnight =
        (static_cast<int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + cached_.time.dh_second) *
        1000000;
    // The value only has to differ between days: the day of the year (0..365) stays below 400, so
    // two days never collide.
    cached_.day = local.tm_year * 400 + local.tm_yday;
  }
  LocalTime reading = cached_;
  const int64_t micros = now.tv_nsec / 1000;
  // Hundredths come from the microseconds within the second, 0..99.
  reading.time.dl_hundredths = static_cast<uint8_t>(micros / 10000);
  reading.micros_since_midnight += micros;
  return reading;
}

uint64_t HostClock::MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

uint64_t HostClock::MonotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

}  // namespace okapi::platform::host
