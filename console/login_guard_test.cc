#include "console/login_guard.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"

namespace vx {
namespace {

TEST(LoginGuardTest, FailuresAfterTheFreeOnesWaitTwiceAsLongEachTime) {
  FakeClock clock(At(2026, 12, 16, 10, 0, 0));
  LoginGuard guard(&clock);
  for (int i = 1; i < LoginGuard::kFreeFailures; ++i) {
    guard.Failed();
    EXPECT_EQ(guard.WaitMs(), 0) << "failure " << i;
  }
  guard.Failed();
  EXPECT_EQ(guard.WaitMs(), 1000);
  clock.AdvanceMilliseconds(999);
  EXPECT_EQ(guard.WaitMs(), 1);
  clock.AdvanceMilliseconds(1);
  EXPECT_EQ(guard.WaitMs(), 0);
  guard.Failed();
  EXPECT_EQ(guard.WaitMs(), 2000);
  for (int i = 0; i < 20; ++i) guard.Failed();
  EXPECT_EQ(guard.WaitMs(), LoginGuard::kMaxWaitMs);
}

TEST(LoginGuardTest, ASuccessStartsTheCountAgain) {
  FakeClock clock(At(2026, 12, 16, 10, 0, 0));
  LoginGuard guard(&clock);
  for (int i = 0; i < LoginGuard::kFreeFailures; ++i) guard.Failed();
  clock.AdvanceSeconds(5);
  guard.Succeeded();
  guard.Failed();
  EXPECT_EQ(guard.WaitMs(), 0);
}

}  // namespace
}  // namespace vx
