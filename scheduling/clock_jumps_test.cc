/*
 * Pins the bounds of WallInterval with two built intervals, one over a skipped hour and one over
 * midnight, and with a default one that covers nothing. Both end points stay outside: the start
 * was already seen and the end is really shown.
 */
#include "scheduling/clock_jumps.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

constexpr int64_t kDay = 19'813;  // 2024-03-31

// The 64-bit day leads the product, so the millisecond count since day 0 does not overflow an int.
int64_t Ms(int64_t day, int hour, int minute, int second) {
  return ((day * 24 + hour) * 60 + minute) * 60'000 + second * 1000;
}

TEST(WallIntervalTest, SecondsAndMinutesInside) {
  // The pass at 01:59:59 was the last before the clock showed 03:00:00.
  WallInterval hour{Ms(kDay, 1, 59, 59), Ms(kDay, 3, 0, 0)};
  struct Case {
    const char* what;
    bool covered;
    bool expected;
  } cases[] = {
      {"the last second seen", hour.Covers(kDay, 1, 59, 59), false},
      {"the first skipped second", hour.Covers(kDay, 2, 0, 0), true},
      {"a second inside", hour.Covers(kDay, 2, 30, 15), true},
      {"the second shown after the change", hour.Covers(kDay, 3, 0, 0), false},
      {"the same time on another day", hour.Covers(kDay + 1, 2, 30, 15), false},
      {"a minute inside", hour.CoversMinute(kDay, 2, 59), true},
      {"the minute the clock was in", hour.CoversMinute(kDay, 1, 59), false},
      {"minute 30 of any hour", hour.CoversMinuteOfAnyHour(30), true},
      {"minute 0 of any hour", hour.CoversMinuteOfAnyHour(0), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.covered, c.expected) << c.what;

  // Minute 59 began before 23:59:40 and so is not covered, while 00:00:00 lies inside, 11 seconds
  // before the end.
  WallInterval half_minute{Ms(kDay, 23, 59, 40), Ms(kDay + 1, 0, 0, 11)};
  EXPECT_TRUE(half_minute.CoversMinute(kDay + 1, 0, 0)) << "midnight of the next day";
  EXPECT_TRUE(half_minute.CoversMinuteOfAnyHour(0));
  EXPECT_FALSE(half_minute.CoversMinuteOfAnyHour(59)) << "that minute was already entered";
  EXPECT_TRUE(WallInterval{}.empty());
  EXPECT_FALSE(WallInterval{}.CoversMinuteOfAnyHour(0));
}

}  // namespace
}  // namespace vx
