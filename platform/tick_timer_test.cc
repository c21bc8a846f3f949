/*
 * Checks NextTickDelay as plain arithmetic: a table pairs the time since the previous tick, the
 * wall clock and the interval with the expected wait, and one loop runs the rows. No TickTimer is
 * built, so nothing here waits or handles signals.
 */
#include "platform/tick_timer.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"

namespace vx {
namespace {

constexpr int64_t kMs = 1000;

// The wall clock at hh:mm:ss.mmm and `us` microseconds, in microseconds.
int64_t Us(int hour, int minute, int second, int ms, int us = 0) {
  // At takes whole milliseconds, so the microseconds are added after scaling.
  return WallMilliseconds(At(2002, 4, 14, hour, minute, second, ms)) * kMs + us;
}

// In the steady row the previous tick began 35 ms before 10:05:31.036, at 31.001. Second 32 begins
// 964 ms from now, and the slack comes on top. In the early row the tick began at 31.999960, still
// in second 31, so the wait is the 10 us left plus the slack.
TEST(NextTickDelayTest, Schedule) {
  struct Case {
    const char* what;
    // Microseconds.
    int64_t since_previous;
    int64_t now;
    // Milliseconds, unlike the other numbers of a row.
    int interval;
    int64_t expected;
  } cases[] = {
      {"first tick after start is just after a second boundary", -1, Us(10, 5, 30, 412), 1000,
       588 * kMs + kTickSlackUs},
      {"steady one-second ticks", 35 * kMs, Us(10, 5, 31, 36), 1000, 964 * kMs + kTickSlackUs},
      {"to the microsecond", 35 * kMs, Us(10, 5, 31, 36, 250), 1000,
       963 * kMs + 750 + kTickSlackUs},
      {"five-second interval keeps alignment", 4 * kMs, Us(10, 5, 31, 5), 5000,
       4995 * kMs + kTickSlackUs},
      {"a pass that ran into the next second ticks at once", 1299 * kMs, Us(10, 5, 32, 300), 1000,
       0},
      {"a pass of three seconds ticks at once", 3499 * kMs, Us(10, 5, 34, 500), 1000, 0},
      {"clock set back an hour during the pass: the next second of the new clock", 20 * kMs,
       Us(9, 5, 31, 21), 1000, 979 * kMs + kTickSlackUs},
      {"clock set ahead during the pass: the next second of the new clock", 20 * kMs,
       Us(11, 5, 31, 521), 1000, 479 * kMs + kTickSlackUs},
      {"midnight is crossed like any second", 15 * kMs, Us(23, 59, 59, 16), 1000,
       984 * kMs + kTickSlackUs},
      {"a tick that came early by the wall clock lands on the second it missed", 30,
       Us(10, 5, 31, 999, 990), 1000, 10 + kTickSlackUs},
      {"non-whole intervals are relative", 10 * kMs, Us(10, 0, 0, 260), 1500, 1490 * kMs},
      {"first non-whole tick", -1, Us(10, 0, 0, 250), 300, 300 * kMs},
      {"an overdue non-whole tick is due at once", 400 * kMs, Us(10, 0, 0, 250), 300, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextTickDelay(c.since_previous, c.now, c.interval), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vx
