/*
 * Runs several LeaderLock objects against a PostgreSQL server. Each has its own session, so
 * objects in one process compete as separate services would. The lock passes on by release, by an
 * idle session timing out and by a session being terminated; takeovers are polled, since the
 * server frees the lock at a moment the test cannot see.
 */
#include "platform/leader_lock.h"

#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/postgres_server.h"

namespace vx {
namespace {

class LeaderLockTest : public ::testing::Test {
 protected:
  void SetUp() override { VX_NEED_POSTGRES_SERVER(server_); }
  LeaderLock Make(const std::string& group, int stall_ms = 60'000) {
    // LeaderLock cannot be copied or moved; the returned object is built directly in the caller's
    // variable.
    return LeaderLock(server_->ConnectionString(), "", group, stall_ms);
  }
  PostgresServer* server_ = nullptr;
};

TEST_F(LeaderLockTest, OneHolderPerGroupUntilItLetsGo) {
  LeaderLock first = Make("group-a");
  LeaderLock second = Make("group-a");
  LeaderLock other_group = Make("group-b");
  ASSERT_TRUE(first.TryAcquire()) << first.last_error();
  EXPECT_FALSE(second.TryAcquire());
  EXPECT_TRUE(second.last_error().empty()) << "a standby, not a failure";
  EXPECT_TRUE(other_group.TryAcquire());
  EXPECT_TRUE(first.TryAcquire()) << "held already";
  EXPECT_TRUE(first.StillHeld());
  first.Release();
  EXPECT_FALSE(first.StillHeld());
  // The server frees the lock as the session ends, a moment after the client left.
  EXPECT_TRUE(WaitUntil([&] { return second.TryAcquire(); }, 10'000)) << second.last_error();
}

TEST_F(LeaderLockTest, AStalledHolderIsCutOffAndFindsOutWhenItWakes) {
  // Only the holder gets the limit of 1000 ms. The standby keeps the default of one minute, so its
  // own session is not the one cut off.
  LeaderLock stalled = Make("group-c", 1'000);
  LeaderLock standby = Make("group-c");
  ASSERT_TRUE(stalled.TryAcquire()) << stalled.last_error();
  EXPECT_FALSE(standby.TryAcquire());
  // The holder asks nothing for longer than its stall limit, as a stopped process would.
  EXPECT_TRUE(WaitUntil([&] { return standby.TryAcquire(); }, 15'000));
  EXPECT_FALSE(stalled.StillHeld());
  // held() asks no server; the flag fell only with the failed StillHeld() above.
  EXPECT_FALSE(stalled.held());
}

TEST_F(LeaderLockTest, AKilledSessionLosesTheLock) {
  LeaderLock holder = Make("group-d");
  LeaderLock standby = Make("group-d");
  ASSERT_TRUE(holder.TryAcquire()) << holder.last_error();
  std::string error;
  // The standby has not connected yet, so it has no session to lose here.
  ASSERT_TRUE(
      server_->Run("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                   "WHERE application_name = 'vantorix-leader' AND pid IN "
                   "(SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND granted)",
                   &error))
      << error;
  EXPECT_TRUE(WaitUntil([&] { return standby.TryAcquire(); }, 10'000));
  EXPECT_FALSE(holder.StillHeld());
}

}  // namespace
}  // namespace vx
