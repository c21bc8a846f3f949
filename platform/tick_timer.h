#ifndef VANTORIX_PLATFORM_TICK_TIMER_H_
#define VANTORIX_PLATFORM_TICK_TIMER_H_

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace vx {

// When the next tick is due, in milliseconds on the local wall clock (days since
// 1970 times 86,400,000 plus the millisecond of the day). For whole-second
// intervals the ticks sit just after the wall-clock second changes, so that a
// job set for second S always sees a pass in second S; other intervals tick
// every `interval_ms` from the previous tick. A tick that is overdue by up to a
// second is due at once; one overdue by more is due at once in the current
// second, and the ticks go on from there instead of catching up. One further
// ahead than an interval (the clock was set back) starts afresh from `now_ms`.
// `previous_ms` < 0 asks for the first tick after start.
int64_t NextTickAt(int64_t previous_ms, int64_t now_ms, int interval_ms);

// Milliseconds after the second boundary at which an aligned tick fires.
inline constexpr int kTickSlackMs = 5;

// Wall-clock milliseconds of a clock reading, in NextTickAt's scale.
int64_t WallMilliseconds(const LocalDateTime& t);

// Drives the service on one thread: calls `tick` when each tick is due, until
// SIGTERM or SIGINT arrives (then `stop` is called) or `enabled` turns false.
// The wait is a poll timeout recomputed from the wall clock, never an absolute
// monotonic timer, so the service keeps time under faketime too.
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
  Clock* clock_;
  const Handlers* handlers_ = nullptr;
  int64_t due_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_TICK_TIMER_H_
