#ifndef VANTORIX_SCHEDULING_CLOCK_JUMPS_H_
#define VANTORIX_SCHEDULING_CLOCK_JUMPS_H_

#include <cstdint>

namespace vx {

// A change of the wall clock this large or larger, either way, is a correction:
// the new time holds, and nothing is caught up or held back for the change.
inline constexpr int64_t kClockCorrectionMs = 3 * 3'600'000;

// A stretch of wall-clock seconds: those strictly after the second that began
// at `after_ms` and before the second that begins at `before_ms` (second
// starts in WallMilliseconds' scale, platform/tick_timer.h). Used for the
// seconds a forward change of the clock jumped over and for those a step back
// makes the clock show again (service/clock_watch.h).
struct WallInterval {
  int64_t after_ms = 0;
  int64_t before_ms = 0;

  bool empty() const { return before_ms - after_ms <= 1000; }
  // Whether the second hh:mm:ss of `day` (a day number) lies inside. Asked
  // for every record in every pass, so it is kept inline.
  bool Covers(int64_t day, int hour, int minute, int second) const {
    int64_t at = ((day * 24 + hour) * 60 + minute) * int64_t{60'000} + second * int64_t{1000};
    return at > after_ms && at < before_ms;
  }
  // Whether the minute hh:mm of `day` began inside (a minute the clock was
  // already in before a forward change has been served).
  bool CoversMinute(int64_t day, int hour, int minute) const {
    return Covers(day, hour, minute, 0);
  }
  // Whether minute `minute` of any hour of any day began inside.
  bool CoversMinuteOfAnyHour(int minute) const;
};

// How changes of the wall clock bear on the time tests of one pass.
struct ClockJumps {
  // After a small step back: the seconds of the clock's date that passes of
  // this run have already served and the clock now shows again. A fixed or
  // listed time inside is not due again.
  WallInterval served;
  // Seconds that a forward change jumped over; fixed and listed times inside,
  // on the date `list_day` (a day number) of today's job list, are due once,
  // in this pass. The second the clock shows after the change is not among
  // them: the usual tests serve it.
  WallInterval skipped;
  int64_t list_day = 0;
  // Only the skipped times are tested: the pass that runs just before the
  // list of a new day is built, so the old day's skipped jobs are not lost.
  bool skipped_only = false;
};

}  // namespace vx

#endif  // VANTORIX_SCHEDULING_CLOCK_JUMPS_H_
