#ifndef VANTORIX_PLATFORM_CLOCK_H_
#define VANTORIX_PLATFORM_CLOCK_H_

#include <cstdint>

#include "platform/date_time.h"

namespace vx {

// One reading of the clocks, all taken at the same moment.
struct ClockReading {
  // The local wall-clock time.
  LocalDateTime local;
  // Minutes by which the local time is ahead of UTC, daylight saving time included.
  int utc_offset_minutes = 0;
  // Real time passing, in milliseconds from an arbitrary zero: never set by
  // anyone and never moved by daylight saving time, so it measures durations
  // across any change of the wall clock.
  int64_t monotonic_ms = 0;
  // The same two clocks finer, for the tick timer, which lands ticks within a
  // millisecond of the second: microseconds past `local`'s millisecond (0 to
  // 999), and the monotonic clock in microseconds. A clock that keeps
  // milliseconds only gives 0 and monotonic_ms * 1000.
  int local_microsecond = 0;
  int64_t monotonic_us = 0;
};

// Every reading of the time of day goes through a Clock, so that tests replay
// any date and time pass by pass (testing/fake_clock.h).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading Read() = 0;
  // The local wall-clock time now.
  LocalDateTime Now() { return Read().local; }
};

// The machine's clocks: the wall clock (CLOCK_REALTIME) in the local time zone
// and CLOCK_MONOTONIC. faketime moves both; a step it makes shows on the
// monotonic clock too (see TickTimer and ClockWatch for how that is borne).
class SystemClock : public Clock {
 public:
  ClockReading Read() override;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_CLOCK_H_
