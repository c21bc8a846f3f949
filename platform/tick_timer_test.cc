#include "platform/tick_timer.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"

namespace vx {
namespace {

int64_t Ms(int hour, int minute, int second, int ms) {
  return WallMilliseconds(At(2002, 4, 14, hour, minute, second, ms));
}

TEST(NextTickDelayTest, Schedule) {
  struct Case {
    const char* what;
    int64_t since_previous;
    int64_t now;
    int interval;
    int64_t expected;
  } cases[] = {
      {"first tick after start is just after a second boundary", -1, Ms(10, 5, 30, 412), 1000,
       588 + kTickSlackMs},
      {"steady one-second ticks", 35, Ms(10, 5, 31, 36), 1000, 964 + kTickSlackMs},
      {"five-second interval keeps alignment", 4, Ms(10, 5, 31, 5), 5000, 4995 + kTickSlackMs},
      {"a pass that ran into the next second ticks at once", 1299, Ms(10, 5, 32, 300), 1000, 0},
      {"a pass of three seconds ticks at once", 3499, Ms(10, 5, 34, 500), 1000, 0},
      {"clock set back an hour during the pass: the next second of the new clock", 20,
       Ms(9, 5, 31, 21), 1000, 979 + kTickSlackMs},
      {"clock set ahead during the pass: the next second of the new clock", 20, Ms(11, 5, 31, 521),
       1000, 479 + kTickSlackMs},
      {"midnight is crossed like any second", 15, Ms(23, 59, 59, 16), 1000, 984 + kTickSlackMs},
      {"non-whole intervals are relative", 10, Ms(10, 0, 0, 260), 1500, 1490},
      {"first non-whole tick", -1, Ms(10, 0, 0, 250), 300, 300},
      {"an overdue non-whole tick is due at once", 400, Ms(10, 0, 0, 250), 300, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextTickDelay(c.since_previous, c.now, c.interval), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vx
