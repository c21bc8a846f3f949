#ifndef VANTORIX_PLATFORM_TICK_TIMER_H_
#define VANTORIX_PLATFORM_TICK_TIMER_H_

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace vx {

// How long to wait, in real microseconds, before the next tick.
// `since_previous_us` is the real time since the previous tick began (< 0 asks
// for the first tick after start); `wall_us` is the wall clock now, in
// WallMicroseconds' scale. For whole-second intervals a tick lands
// kTickSlackUs after the wall-clock second changes, counted on from the second
// in which the previous tick began as the wall clock stands now: after any
// change of the wall clock the next tick lands on the new seconds, and no wait
// is ever longer than the interval and the slack, so a tick never waits for
// the wall clock to catch up. Other intervals tick `interval_ms` after the
// previous tick. An overdue tick is due at once, and the ticks go on from it
// instead of catching up.
int64_t NextTickDelay(int64_t since_previous_us, int64_t wall_us, int interval_ms);

// Microseconds after the second boundary at which an aligned tick fires: room
// for the wall clock and the monotonic clock to drift apart over one wait
// (a clock slewed by NTP). A tick that still comes early finds the old second,
// runs as a pass without a second's work and places the next tick on the
// second it missed, a slack later.
inline constexpr int kTickSlackUs = 100;

// Wall-clock milliseconds of a clock reading: days since 1970 times
// 86,400,000 plus the millisecond of the day.
int64_t WallMilliseconds(const LocalDateTime& t);
// The same in microseconds, with the reading's microseconds.
int64_t WallMicroseconds(const ClockReading& reading);
// The reading of such a count.
LocalDateTime FromWallMilliseconds(int64_t ms);

// Drives the service on one thread: calls `tick` when each tick is due, until
// SIGTERM or SIGINT arrives (then `stop` is called) or `enabled` turns false.
// The waits are ppoll timeouts on the monotonic clock, to the microsecond,
// recomputed from the wall clock after every tick; no absolute timer is used,
// so the service keeps time under faketime too, whose monotonic clock jumps
// when it steps.
class TickTimer {
 public:
  struct Handlers {
    std::function<int()> interval_ms;
    std::function<bool()> enabled;
    std::function<void()> tick;
    std::function<void()> stop;
  };

  explicit TickTimer(Clock* clock) : clock_(clock) {}

  // Returns false when the signal handling could not be set up.
  bool Run(const Handlers& handlers);

  // Called by long work inside a tick: runs the tick when the next one is due
  // (a nested pass), else returns at once. Does nothing outside Run.
  void Pump();

 private:
  // The monotonic time of the next tick after one that began at `tick_us`, as
  // seen from `now`.
  int64_t NextDue(int64_t tick_us, const ClockReading& now) const;
  // True when the due tick has come; a due time further ahead than one
  // interval (a monotonic clock that went back) is placed afresh from now.
  bool Due(const ClockReading& now);

  Clock* clock_;
  const Handlers* handlers_ = nullptr;
  // Monotonic microseconds at which the next tick is due.
  int64_t due_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_TICK_TIMER_H_
