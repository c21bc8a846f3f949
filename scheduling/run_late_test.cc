#include "scheduling/run_late.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(RunLateTest, LatenessInMinutesWithinTheAllowance) {
  struct Case {
    int hour, minute, scheduled_hour, scheduled_minute, allowance;
    bool allowed;
  } cases[] = {
      {7, 15, 7, 15, 10, true},     // on time counts as 0 minutes late
      {7, 25, 7, 15, 10, true},     // the last minute of the allowance
      {7, 26, 7, 15, 10, false},    //
      {7, 10, 7, 15, 10, false},    // not reached yet
      {8, 5, 7, 15, 50, true},      // across the hour: 50 minutes
      {8, 5, 7, 15, 49, false},     //
      {9, 14, 7, 15, 120, true},    // 119 minutes
      {7, 0, 7, 15, 1000, false},   // earlier in the same hour is never late
      {0, 10, 23, 50, 30, true},    // across midnight: 20 minutes
      {0, 10, 22, 50, 30, true},    // also taken as 23:50, so 20 minutes
      {0, 30, 23, 50, 30, false},   // 40 minutes
      {0, 10, 0, 20, 30, false},    // later in hour 0 is not reached yet
      {1, 10, 23, 50, 120, false},  // only hour 0 reaches back past midnight
      {10, 0, 12, 0, 1000, false},  //
      {7, 15, 7, 15, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLateAllowed(c.hour, c.minute, c.scheduled_hour, c.scheduled_minute, c.allowance),
              c.allowed)
        << c.hour << ":" << c.minute << " for " << c.scheduled_hour << ":" << c.scheduled_minute
        << " +" << c.allowance;
  }
}

}  // namespace
}  // namespace vx
