#ifndef VANTORIX_SERVICE_CLOCK_WATCH_H_
#define VANTORIX_SERVICE_CLOCK_WATCH_H_

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "scheduling/clock_jumps.h"

namespace vx {

// Watches the wall clock against real time, pass by pass. Between two passes
// the wall clock should move as far as the monotonic clock; when it moves more
// than a second further or less far, the clock was changed: daylight saving
// time began or ended, or an administrator or NTP stepped it. The tick then
// behaves as cron does:
//
//   back by less than 3 h   the times now repeated were served once: fixed
//                           and listed times that passes of this run saw are
//                           not due again until the clock passes the latest
//                           time seen before, and the start of day does not
//                           run again for a date it has served;
//   ahead by less than 3 h  the seconds jumped over are kept as skipped times,
//                           started once by the next full pass;
//   3 h or more either way  a correction: the new time holds, nothing is
//                           caught up and nothing is held back.
//
// A monotonic clock that went back (faketime's moves with its steps) counts as
// no real time passing, so such a step back is still seen as one.
class ClockWatch {
 public:
  struct Pass {
    ClockReading reading;
    // The wall clock moved by more than a second against real time since the
    // previous pass.
    bool changed = false;
    // What the clock would show now without the change, and the UTC offset it
    // had then.
    LocalDateTime continued;
    int continued_utc_offset_minutes = 0;
    // The clock went back a little and has not yet come up to the latest
    // time it showed before: no start of day runs for a date served already.
    bool behind = false;
    // While behind, and to the end of that minute: the seconds that passes of
    // this run (since its start or the last correction) have served and the
    // clock shows again.
    WallInterval served;
  };

  Pass Observe(const ClockReading& now);

  // The times that forward changes jumped over since the last full pass took
  // them; empty when none.
  const WallInterval& skipped() const { return skipped_; }
  void ClearSkipped() { skipped_ = WallInterval{}; }

 private:
  bool have_previous_ = false;
  ClockReading previous_;
  // The first and the latest wall time passes have seen, and the end of the
  // interval the clock repeats after a step back (WallMilliseconds' scale).
  int64_t first_seen_ms_ = 0;
  int64_t latest_seen_ms_ = 0;
  int64_t repeated_until_ms_ = 0;
  WallInterval skipped_;
};

// The job-log line for a change: "Clock changed: " + old time + " -> " + new
// time, and the two UTC offsets when the offset changed.
std::string ClockChangedText(const ClockWatch::Pass& pass);

}  // namespace vx

#endif  // VANTORIX_SERVICE_CLOCK_WATCH_H_
