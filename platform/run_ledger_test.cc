/*
 * Runs RunLedger against a PostgreSQL database, with several ledger objects acting as services
 * that compete to lead one job group. TakeEpoch makes a ledger the leader by raising the group's
 * epoch; from then on it claims pairs of job name and due time, and a pair can be claimed once per
 * group, whichever epoch claimed it. A ledger whose epoch has been overtaken gets kStale when it
 * claims, checks its epoch or reports itself alive. The next leader reads from the database what
 * was claimed before it and when its predecessor was last alive.
 */
#include "platform/run_ledger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <string>

#include "platform/postgres_connection.h"
#include "testing/postgres_server.h"

namespace vx {
namespace {

using Claim = RunLedger::Claim;

class RunLedgerTest : public ::testing::Test {
 protected:
  void SetUp() override { VX_NEED_POSTGRES_DATABASE(server_, database_); }
  // Ledgers made here connect on their own to the same database, so two of one group share state
  // only through its tables, as separate services would.
  RunLedger Make(const std::string& group) {
    return RunLedger(server_->ConnectionString(database_), "", group);
  }

  PostgresServer* server_ = nullptr;
  std::string database_;
};

TEST_F(RunLedgerTest, ADueTimeIsClaimedOnceAcrossTheGroup) {
  RunLedger first = Make("Default");
  RunLedger second = Make("Default");
  RunLedger other_group = Make("Other");
  EXPECT_EQ(first.ClaimDue("Job", 1000, 1000), Claim::kStale) << "no epoch taken yet";
  Takeover taken;
  ASSERT_TRUE(first.TakeEpoch("host-a", 500, &taken)) << first.last_error();
  EXPECT_EQ(taken.epoch, 1);
  EXPECT_FALSE(taken.previous_alive_ms) << "the group had no leader before";
  EXPECT_EQ(first.ClaimDue("Job", 1000, 1001), Claim::kClaimed) << first.last_error();
  EXPECT_EQ(first.ClaimDue("Job", 1000, 1002), Claim::kTaken);
  EXPECT_EQ(first.ClaimDue("job", 1000, 1002), Claim::kClaimed) << "names are bytes";
  EXPECT_EQ(first.ClaimDue("Job", 2000, 2001), Claim::kClaimed);

  ASSERT_TRUE(other_group.TakeEpoch("host-c", 500, &taken)) << other_group.last_error();
  EXPECT_EQ(taken.epoch, 1) << "each group counts its own epochs";
  EXPECT_EQ(other_group.ClaimDue("Job", 1000, 1003), Claim::kClaimed) << "another group's ledger";

  ASSERT_TRUE(second.TakeEpoch("host-b", 3000, &taken)) << second.last_error();
  EXPECT_EQ(taken.epoch, 2);
  // The claim made under epoch 1 still counts under epoch 2; otherwise a takeover would run the
  // same due time twice.
  EXPECT_EQ(second.ClaimDue("Job", 2000, 3001), Claim::kTaken) << "started by the leader before";
  EXPECT_EQ(second.ClaimDue("Job", 3000, 3001), Claim::kClaimed);
  EXPECT_EQ(second.CheckEpoch(), Claim::kClaimed);
}

TEST_F(RunLedgerTest, AStaleLeaderStartsNothing) {
  RunLedger old_leader = Make("Default");
  RunLedger new_leader = Make("Default");
  Takeover taken;
  ASSERT_TRUE(old_leader.TakeEpoch("host-a", 0, &taken)) << old_leader.last_error();
  // This raises the epoch from 1 to 2. The old object is not told and learns of it only from the
  // answer to its next call.
  ASSERT_TRUE(new_leader.TakeEpoch("host-b", 10, &taken)) << new_leader.last_error();
  EXPECT_EQ(old_leader.ClaimDue("Job", 5000, 5000), Claim::kStale);
  EXPECT_EQ(old_leader.CheckEpoch(), Claim::kStale);
  EXPECT_EQ(old_leader.Alive(5000), Claim::kStale);
  // Also shows that the refused claim left no entry behind: had it done so, the answer here would
  // be kTaken.
  EXPECT_EQ(new_leader.ClaimDue("Job", 5000, 5001), Claim::kClaimed) << "left for the new one";
}

TEST_F(RunLedgerTest, ATakeoverReadsWhatTheLeaderBeforeClaimedAndWhenItLastPassed) {
  RunLedger old_leader = Make("Default");
  Takeover taken;
  ASSERT_TRUE(old_leader.TakeEpoch("host-a", 1'000, &taken)) << old_leader.last_error();
  // A name is kept byte for byte, whatever the database's encoding.
  const std::string odd_name("\xff\x00\\job", 6);
  ASSERT_EQ(old_leader.ClaimDue(odd_name, 4'000, 4'010), Claim::kClaimed)
      << old_leader.last_error();
  // Due at 900, before the 1'000 that Claimed() is asked from below, so it must be missing there
  // although its last argument, 4'020, lies within the range.
  ASSERT_EQ(old_leader.ClaimDue("Early", 900, 4'020), Claim::kClaimed);
  ASSERT_EQ(old_leader.Alive(5'000), Claim::kClaimed) << old_leader.last_error();

  RunLedger new_leader = Make("Default");
  int64_t epoch = 0;
  std::optional<int64_t> alive;
  // Reading the state takes no epoch: it is still 1 here, and the TakeEpoch below moves it to 2.
  ASSERT_TRUE(new_leader.GroupState(&epoch, &alive)) << new_leader.last_error();
  EXPECT_EQ(epoch, 1);
  EXPECT_EQ(alive, 5'000) << "a standby sees the leader's last pass";
  ASSERT_TRUE(new_leader.TakeEpoch("host-b", 9'000, &taken)) << new_leader.last_error();
  EXPECT_EQ(taken.epoch, 2);
  ASSERT_TRUE(taken.previous_alive_ms);
  // The time comes from the Alive call, not from the 1'000 at which host-a took its epoch.
  EXPECT_EQ(*taken.previous_alive_ms, 5'000);
  EXPECT_EQ(taken.previous_host, "host-a");
  std::set<std::pair<std::string, int64_t>> claimed;
  ASSERT_TRUE(new_leader.Claimed(1'000, 9'000, &claimed)) << new_leader.last_error();
  EXPECT_EQ(claimed, (std::set<std::pair<std::string, int64_t>>{{odd_name, 4'000}}));
}

TEST_F(RunLedgerTest, AClaimDuringATakeoverWaitsForItAndFindsTheNewEpoch) {
  RunLedger leader = Make("Default");
  Takeover taken;
  ASSERT_TRUE(leader.TakeEpoch("host-a", 0, &taken)) << leader.last_error();
  std::string error;
  // A plain connection lets the test hold a transaction open between two statements.
  PGconn* other = PgConnect(server_->ConnectionString(database_), "", "test", {}, &error);
  ASSERT_NE(other, nullptr) << error;
  // Another service's takeover, caught between its update and its commit.
  PgResult begun(PQexec(other,
                        "BEGIN; UPDATE vx_cluster_epochs SET epoch = epoch + 1 "
                        "WHERE job_group = 'Default'::bytea"));
  ASSERT_EQ(PQresultStatus(begun.get()), PGRES_COMMAND_OK) << PQerrorMessage(other);
  // Needs its own thread, since the call blocks until this thread sends the COMMIT.
  std::future<Claim> claim =
      std::async(std::launch::async, [&] { return leader.ClaimDue("Job", 7'000, 7'000); });
  EXPECT_EQ(claim.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "the claim waits for the takeover";
  PgResult committed(PQexec(other, "COMMIT"));
  // The claim goes on once the commit ends the other transaction, and then finds epoch 2 where its
  // ledger holds 1.
  EXPECT_EQ(claim.get(), Claim::kStale);
  PQfinish(other);
}

}  // namespace
}  // namespace vx
