/*
 * Checks the host clock's conversion of microseconds since local midnight into BIOS ticks, the
 * waits until the tick count and the tenths figure next change, and that a single Now() reading
 * agrees between its microsecond count and its time and date fields.
 */
#include "platform/host/host_clock.h"

#include <gtest/gtest.h>

namespace okapi::platform::host {
namespace {

constexpr int64_t kSecond = 1000000;

TEST(HostClockTest, TicksCountFromLocalMidnight) {
  struct Case {
    int64_t micros;
    uint32_t ticks;
  } cases[] = {
      {0, 0},
      {kSecond, 18},
      {3600 * kSecond, 65543},
      {12 * 3600 * kSecond, 786520},
      {kMicrosPerDay - 1, 1573039},  // the last tick of the day; midnight starts again at 0
      {kMicrosPerDay + 5, 1573039},
      {-1, 0},
  };
  // One second gives 18 ticks and an hour gives 65543; times past the day stay at the day's last
  // tick, 1573039, and a negative time gives 0.
  for (const Case& c : cases) EXPECT_EQ(TicksAtMicros(c.micros), c.ticks) << c.micros;
}

TEST(HostClockTest, NextTickIsWhereTheCountMovesOn) {
  for (int64_t micros : {int64_t{0}, int64_t{1}, int64_t{54924}, int64_t{54925}, 3600 * kSecond,
                         kMicrosPerDay - 60000, kMicrosPerDay - 2}) {
    // Each wait is 1 to 54926 µs long: the count holds until micros + wait - 1 and has gone up by
    // one at micros + wait, unless that point falls in the next day.
    const int64_t wait = MicrosToNextTick(micros);
    ASSERT_GE(wait, 1);
    EXPECT_LE(wait, 54926);
    EXPECT_EQ(TicksAtMicros(micros + wait - 1), TicksAtMicros(micros)) << micros;
    if (micros + wait < kMicrosPerDay) {
      EXPECT_EQ(TicksAtMicros(micros + wait), TicksAtMicros(micros) + 1) << micros;
    }
  }
}

TEST(HostClockTest, NextTenthIsWhereTheTenthsFigureMovesOn) {
  struct Case {
    int64_t micros;
    int64_t wait;
  } cases[] = {
      {0, 100000}, {1, 99999}, {99999, 1}, {100000, 100000}, {kMicrosPerDay - 1, 1},
  };
  // Waits to the next multiple of 100000 µs, and a full 100000 µs when already on one.
  for (const Case& c : cases) EXPECT_EQ(MicrosToNextTenth(c.micros), c.wait) << c.micros;
}

TEST(HostClockTest, ReadingsAgreeWithEachOther) {
  HostClock clock;
  const LocalTime now = clock.Now();
  const int64_t seconds = now.time.ch_hour * 3600 + now.time.cl_minute * 60 + now.time.dh_second;
  EXPECT_EQ(now.micros_since_midnight / kSecond, seconds);
  EXPECT_EQ(now.micros_since_midnight % kSecond / 10000, now.time.dl_hundredths);
  EXPECT_GE(now.date.dh_month, 1);
  EXPECT_LE(now.date.dh_month, 12);
  EXPECT_LE(now.date.al_weekday, 6);
  const uint64_t first = HostClock::MonotonicMs();
  EXPECT_GE(HostClock::MonotonicMs(), first);
}

}  // namespace
}  // namespace okapi::platform::host
