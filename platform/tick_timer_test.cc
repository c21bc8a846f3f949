#include "platform/tick_timer.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"

namespace vx {
namespace {

int64_t Ms(int hour, int minute, int second, int ms) {
  return WallMilliseconds(At(2002, 4, 14, hour, minute, second, ms));
}

TEST(NextTickAtTest, Schedule) {
  struct Case {
    const char* what;
    int64_t previous;
    int64_t now;
    int interval;
    int64_t expected;
  } cases[] = {
      {"first tick after start is just after a second boundary", -1, Ms(10, 5, 30, 412), 1000,
       Ms(10, 5, 31, 5)},
      {"steady one-second ticks", Ms(10, 5, 31, 5), Ms(10, 5, 31, 40), 1000, Ms(10, 5, 32, 5)},
      {"five-second interval keeps alignment", Ms(10, 5, 31, 5), Ms(10, 5, 31, 9), 5000,
       Ms(10, 5, 36, 5)},
      {"a pass that ran into the next second ticks at once", Ms(10, 5, 31, 5), Ms(10, 5, 32, 300),
       1000, Ms(10, 5, 32, 5)},
      {"a pass of three seconds ticks at once in the current second", Ms(10, 5, 31, 5),
       Ms(10, 5, 34, 500), 1000, Ms(10, 5, 34, 5)},
      {"clock set back an hour starts afresh", Ms(10, 5, 31, 5), Ms(9, 5, 31, 100), 1000,
       Ms(9, 5, 32, 5)},
      {"midnight is crossed like any second", Ms(23, 59, 59, 5), Ms(23, 59, 59, 20), 1000,
       WallMilliseconds(At(2002, 4, 15, 0, 0, 0, 5))},
      {"non-whole intervals are relative", Ms(10, 0, 0, 250), Ms(10, 0, 0, 260), 1500,
       Ms(10, 0, 1, 750)},
      {"first non-whole tick", -1, Ms(10, 0, 0, 250), 300, Ms(10, 0, 0, 550)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextTickAt(c.previous, c.now, c.interval), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vx
