/*
 * Runs a real planner thread over a temporary store while a fake clock supplies the time asked
 * about. The one test follows a plan through its life: asked for, finished, reused as time passes,
 * and dropped by Forget.
 */
#include "console/next_start_planner.h"

#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

TEST(NextStartPlannerTest, PlansAwayFromTheCallerAndAnewAfterAChange) {
  StoreFixture store;
  store.AddJob("Often",
               {{"iCustomTimeType", "6"}, {"iCustomTimeHourMin", "10"}, {"sProgram", "/bin/true"}});
  FakeClock clock(At(2026, 12, 16, 10, 0, 0));
  NextStartPlanner planner(store.home());
  NextStartPlanner::Result first = planner.Next(clock.Read());
  // The request stays pending or under way here, and the plan held is still the empty initial one.
  EXPECT_TRUE(first.planning);
  EXPECT_TRUE(first.next.empty()) << "the caller does not wait for the plan";
  NextStartPlanner::Result planned;
  // The wait is in real time while the fake clock stands still, so the repeated calls see a plan
  // of age 0 and do not ask for another.
  ASSERT_TRUE(WaitUntil(
      [&] {
        planned = planner.Next(clock.Read());
        return !planned.planning;
      },
      60'000));
  ASSERT_EQ(planned.next.count("Often"), 1u);
  LocalDateTime next = planned.next["Often"];
  EXPECT_EQ(next.DayNumber(), At(2026, 12, 16).DayNumber());
  EXPECT_LT(next.MillisecondOfDay(), At(2026, 12, 16, 10, 0, 21).MillisecondOfDay());

  // Later starts of the same plan follow the clock without a new plan.
  clock.AdvanceSeconds(30);
  NextStartPlanner::Result later = planner.Next(clock.Read());
  EXPECT_FALSE(later.planning);
  LocalDateTime after = later.next["Often"];
  EXPECT_GE(after.MillisecondOfDay(), At(2026, 12, 16, 10, 0, 30).MillisecondOfDay());
  EXPECT_LT(after.MillisecondOfDay(), At(2026, 12, 16, 10, 0, 51).MillisecondOfDay());

  planner.Forget();
  EXPECT_TRUE(planner.Next(clock.Read()).planning);
}

}  // namespace
}  // namespace vx
