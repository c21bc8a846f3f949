#ifndef VANTORIX_PLATFORM_MANUAL_CLOCK_H_
#define VANTORIX_PLATFORM_MANUAL_CLOCK_H_

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace vx {

// A clock that stands still until its owner moves it: tests replay a day pass
// by pass with it, and `vxctl plan` runs the scheduler over days in seconds.
// Moving it forward lets time pass (the monotonic clock moves along); stepping
// it sets the wall clock only, as an administrator or NTP does. A clock made
// InZone keeps an instant and shows it in that time zone, so advancing it
// replays the zone's daylight-saving changes.
class ManualClock : public Clock {
 public:
  explicit ManualClock(LocalDateTime now) : now_(now) {}
  // A clock in `zone` (an IANA name) at `unix_ms` milliseconds since 1970 UTC.
  static ManualClock InZone(std::string zone, int64_t unix_ms);

  ClockReading Read() override;

  // Time passes up to `now`; a `now` earlier than the clock is a step back.
  // REQUIRES: not InZone.
  void Set(LocalDateTime now);
  void AdvanceMilliseconds(int64_t ms);
  void AdvanceSeconds(int64_t seconds) { AdvanceMilliseconds(seconds * 1000); }
  // The wall clock is set `ms` ahead (back when negative); no time passes.
  void StepMilliseconds(int64_t ms);

 private:
  LocalDateTime now_;
  int64_t monotonic_ms_ = 0;
  // Set for a clock InZone: then `unix_ms_` is the time and `now_` unused.
  std::string zone_;
  int64_t unix_ms_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_MANUAL_CLOCK_H_
