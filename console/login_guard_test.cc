/*
 * Drives LoginGuard on a fake clock, so waits pass by moving the clock and the expected
 * milliseconds are exact. The verify callback stands for the password check: its result decides
 * whether a try counts as a failure, and whether it runs at all shows if the guard let the try
 * through.
 */
#include "console/login_guard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "testing/fake_clock.h"

namespace vx {
namespace {

constexpr char kAddress[] = "127.0.0.1";

bool Wrong() { return false; }
bool Right() { return true; }

TEST(LoginGuardTest, FailuresAfterTheFreeOnesWaitTwiceAsLongEachTime) {
  FakeClock clock(At(2026, 12, 16, 10, 0, 0));
  LoginGuard guard(&clock);
  // Starts at 1 to stop one short of the limit: with three free failures, the first two cause no
  // wait and the third, below, starts the first one.
  for (int i = 1; i < LoginGuard::kFreeFailures; ++i) {
    guard.Try(kAddress, Wrong);
    EXPECT_EQ(guard.WaitMs(kAddress), 0) << "failure " << i;
  }
  guard.Try(kAddress, Wrong);
  EXPECT_EQ(guard.WaitMs(kAddress), 1000);
  clock.AdvanceMilliseconds(999);
  EXPECT_EQ(guard.WaitMs(kAddress), 1);
  clock.AdvanceMilliseconds(1);
  EXPECT_EQ(guard.WaitMs(kAddress), 0);
  guard.Try(kAddress, Wrong);
  EXPECT_EQ(guard.WaitMs(kAddress), 2000);
  // Each step outlasts the longest wait, so all twenty guesses are verified and counted. The count
  // ends at 24, far past the point where doubling would exceed kMaxWaitMs.
  for (int i = 0; i < 20; ++i) {
    clock.AdvanceMilliseconds(LoginGuard::kMaxWaitMs);
    guard.Try(kAddress, Wrong);
  }
  EXPECT_EQ(guard.WaitMs(kAddress), LoginGuard::kMaxWaitMs);
}

TEST(LoginGuardTest, ASuccessStartsTheCountAgain) {
  FakeClock clock(At(2026, 12, 16, 10, 0, 0));
  LoginGuard guard(&clock);
  for (int i = 0; i < LoginGuard::kFreeFailures; ++i) guard.Try(kAddress, Wrong);
  // Longer than the 1 s wait; otherwise the right password would not be looked at.
  clock.AdvanceSeconds(5);
  EXPECT_TRUE(guard.Try(kAddress, Right).accepted);
  guard.Try(kAddress, Wrong);
  EXPECT_EQ(guard.WaitMs(kAddress), 0);
}

TEST(LoginGuardTest, AWaitingAddressNeverHoldsBackTheRightPasswordFromAnother) {
  FakeClock clock(At(2026, 12, 16, 10, 0, 0));
  LoginGuard guard(&clock);
  // One wrong guess a minute, for half an hour, from one address.
  for (int minute = 0; minute < 30; ++minute) {
    guard.Try("192.0.2.7", Wrong);
    LoginAttempt admin = guard.Try("127.0.0.1", Right);
    EXPECT_EQ(admin.wait_ms, 0) << minute;
    EXPECT_TRUE(admin.accepted) << minute;
    clock.AdvanceSeconds(60);
  }
}

TEST(LoginGuardTest, ParallelGuessesPassNoMoreTriesThanAllowed) {
  FakeClock clock(At(2026, 12, 16, 10, 0, 0));
  LoginGuard guard(&clock);
  for (int i = 0; i < LoginGuard::kFreeFailures; ++i) guard.Try(kAddress, Wrong);
  // Exactly the wait after the third failure: a try is allowed once its time is reached, not only
  // after it.
  clock.AdvanceSeconds(1);
  // After the wait, sixteen guesses at once: one is verified, the rest wait.
  std::atomic<int> verified = 0;
  std::vector<std::thread> guesses;
  for (int i = 0; i < 16; ++i) {
    guesses.emplace_back([&] {
      guard.Try(kAddress, [&] {
        ++verified;
        return false;
      });
    });
  }
  // The clock stands still, so the first failure's new 2 s wait turns away the other fifteen.
  for (std::thread& guess : guesses) guess.join();
  EXPECT_EQ(verified, 1);
}

TEST(LoginGuardTest, ManyAddressesAreForgottenOnceTheyNeedNotWait) {
  FakeClock clock(At(2026, 12, 16, 10, 0, 0));
  LoginGuard guard(&clock);
  for (int i = 0; i < LoginGuard::kFreeFailures; ++i) guard.Try(kAddress, Wrong);
  // Enough addresses to fill the map twice. Each has one failure and no wait, so it can be
  // dropped, while kAddress is still waiting because the clock never moves.
  for (size_t i = 0; i < 2 * LoginGuard::kMaxAddresses; ++i) {
    guard.Try("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), Wrong);
  }
  // The address that must wait is still remembered.
  EXPECT_EQ(guard.WaitMs(kAddress), 1000);
}

}  // namespace
}  // namespace vx
