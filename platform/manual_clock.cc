/*
 * A clock that moves only when told to. With an empty `zone_` it keeps a wall reading in `now_`;
 * with a zone it keeps an instant in `unix_ms_` and derives the reading. The monotonic count is
 * separate, so StepMilliseconds moves wall time alone.
 */
#include "platform/manual_clock.h"

#include <cstdlib>
#include <utility>

#include "platform/local_time.h"
#include "platform/tick_timer.h"

namespace vx {

ManualClock ManualClock::InZone(std::string zone, int64_t unix_ms) {
  ManualClock clock(LocalDateTime{});
  clock.zone_ = std::move(zone);
  clock.unix_ms_ = unix_ms;
  return clock;
}

ClockReading ManualClock::Read() {
  ClockReading reading;
  reading.monotonic_ms = monotonic_ms_;
  reading.monotonic_us = monotonic_ms_ * 1000;
  if (zone_.empty()) {
    reading.local = now_;
  } else {
    reading.local = LocalTimeInZone(zone_, unix_ms_ * 1'000'000, &reading.utc_offset_minutes);
  }
  return reading;
}

void ManualClock::Set(LocalDateTime now) {
  // With a zone the reading is derived from the instant, so it cannot be set directly.
  if (!zone_.empty()) std::abort();
  int64_t passed = WallMilliseconds(now) - WallMilliseconds(now_);
  // Setting the clock 5 seconds ahead adds 5000; setting it back leaves the monotonic count alone.
  if (passed > 0) monotonic_ms_ += passed;
  now_ = now;
}

void ManualClock::AdvanceMilliseconds(int64_t ms) {
  monotonic_ms_ += ms;
  StepMilliseconds(ms);
}

void ManualClock::StepMilliseconds(int64_t ms) {
  if (zone_.empty()) {
    now_ = now_.PlusMilliseconds(ms);
  } else {
    unix_ms_ += ms;
  }
}

}  // namespace vx
