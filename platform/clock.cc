/*
 * Turns one reading each of the real-time and monotonic clocks into the units ClockReading holds.
 */
#include "platform/clock.h"

#include <time.h>

#include "platform/local_time.h"

namespace vx {

ClockReading SystemClock::Read() {
  timespec wall{};
  timespec monotonic{};
  clock_gettime(CLOCK_REALTIME, &wall);
  clock_gettime(CLOCK_MONOTONIC, &monotonic);
  ClockReading reading;
  reading.local =
      LocalTimeOf(int64_t{wall.tv_sec} * 1'000'000'000 + wall.tv_nsec, &reading.utc_offset_minutes);
  reading.monotonic_ms = int64_t{monotonic.tv_sec} * 1000 + monotonic.tv_nsec / 1'000'000;
  // Only the part below the millisecond: 123,456,789 ns is 123,456 us, which leaves 456.
  reading.local_microsecond = static_cast<int>(wall.tv_nsec / 1000 % 1000);
  reading.monotonic_us = int64_t{monotonic.tv_sec} * 1'000'000 + monotonic.tv_nsec / 1000;
  return reading;
}

}  // namespace vx
