/*
 * Compares each reading of the wall clock with the previous one plus the monotonic time gone by,
 * and turns the difference into intervals of repeated and skipped times. Observe must see the
 * passes in order, as each reading is the base for the next. Skipped times pile up until
 * ClearSkipped is called.
 */
#include "service/clock_watch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "logs/date_text.h"
#include "platform/tick_timer.h"

namespace vx {
namespace {

// A change of more than a second is a change; one of kClockCorrectionMs or
// more is a correction, not a step to be bridged.
constexpr int64_t kNoticedMs = 1000;

// Rounds down for negative values too: -1 gives -1000, where plain division would give 0.
int64_t SecondStart(int64_t ms) { return ms - ((ms % 1000) + 1000) % 1000; }

std::string OffsetText(int minutes) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d%02d", minutes < 0 ? '-' : '+', std::abs(minutes) / 60,
                std::abs(minutes) % 60);
  return text;
}

}  // namespace

ClockWatch::Pass ClockWatch::Observe(const ClockReading& now) {
  Pass pass{now, false, now.local, now.utc_offset_minutes, false, {}};
  int64_t wall = WallMilliseconds(now.local);
  if (have_previous_) {
    int64_t elapsed = std::max<int64_t>(0, now.monotonic_ms - previous_.monotonic_ms);
    int64_t previous_wall = WallMilliseconds(previous_.local);
    int64_t change = wall - (previous_wall + elapsed);
    if (std::abs(change) > kNoticedMs) {
      pass.changed = true;
      pass.continued = previous_.local.PlusMilliseconds(elapsed);
      pass.continued_utc_offset_minutes = previous_.utc_offset_minutes;
      if (std::abs(change) >= kClockCorrectionMs) {
        first_seen_ms_ = wall;
        latest_seen_ms_ = wall;
        repeated_until_ms_ = 0;
        skipped_ = WallInterval{};
      } else if (change < 0) {
        // With 10:45:10 as the latest time seen, a step back repeats times up to 10:45:11. The
        // maximum keeps a second step back from shortening the interval.
        repeated_until_ms_ = std::max(repeated_until_ms_, SecondStart(latest_seen_ms_) + 1000);
      } else {
        // Begins at the latest time seen, so that going ahead again after a step back does not
        // count served times as skipped.
        WallInterval jumped{SecondStart(std::max(previous_wall, latest_seen_ms_)),
                            SecondStart(wall)};
        if (!skipped_.empty()) {
          jumped.after_ms = std::min(jumped.after_ms, skipped_.after_ms);
          jumped.before_ms = std::max(jumped.before_ms, skipped_.before_ms);
        }
        if (!jumped.empty()) skipped_ = jumped;
      }
    }
  } else {
    first_seen_ms_ = wall;
    latest_seen_ms_ = wall;
  }
  latest_seen_ms_ = std::max(latest_seen_ms_, wall);
  pass.behind = wall < repeated_until_ms_;
  // A time given to the minute was served for the whole of that minute.
  int64_t minute_end = (repeated_until_ms_ - 1) / 60'000 * 60'000 + 60'000;
  // For an end of 10:45:11 this lasts until 10:46:00, or a job set for 10:45 would start again at
  // 10:45:11.
  if (wall < minute_end) pass.served = {SecondStart(first_seen_ms_) - 1000, repeated_until_ms_};
  previous_ = now;
  have_previous_ = true;
  return pass;
}

std::string ClockChangedText(const ClockWatch::Pass& pass) {
  std::string text =
      "Clock changed: " + DateTimeText(pass.continued) + " -> " + DateTimeText(pass.reading.local);
  if (pass.continued_utc_offset_minutes != pass.reading.utc_offset_minutes) {
    text += " (" + OffsetText(pass.continued_utc_offset_minutes) + " -> " +
            OffsetText(pass.reading.utc_offset_minutes) + ")";
  }
  return text;
}

}  // namespace vx
