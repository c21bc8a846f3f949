/*
 * Decides whether this service leads its job group by pairing a lock with an epoch in the run
 * ledger. SetGroup creates both, so it must come first; TryTakeOver turns a standby into the
 * leader, and StillLeading and MayStart either confirm that or go through StepDown, which leaves
 * the reason in last_error_. Callers pass the time in: monotonic for throttles and waits, wall
 * time for the ledger.
 */
#include "service/leadership.h"

#include <algorithm>
#include <utility>

#include "platform/cluster_members.h"
#include "platform/own_process.h"
#include "platform/postgres_connection.h"

namespace vx {
namespace {

// A standby asks for the lock no more often than this.
constexpr int64_t kTryEveryMs = 1000;

}  // namespace

Leadership::Leadership(StoreConfig config, std::string host)
    : config_(std::move(config)), host_(std::move(host)) {}

Leadership::~Leadership() { PQfinish(members_conn_); }

void Leadership::SetGroup(const std::string& group, int timer_interval_ms) {
  group_ = group;
  // A 1000 ms timer gives 3000 and a 5000 ms timer 15000, so a slow timer does not cost the leader
  // its lock between passes.
  int stall_ms = std::max(kLeastStallMs, 3 * timer_interval_ms);
  lock_ = std::make_unique<LeaderLock>(config_.connection, config_.password_file, group, stall_ms);
  ledger_ = std::make_unique<RunLedger>(config_.connection, config_.password_file, group);
}

bool Leadership::TryTakeOver(int64_t monotonic_ms, int64_t wall_ms) {
  if (leading_) return true;
  if (last_try_ms_ && monotonic_ms - *last_try_ms_ < kTryEveryMs) return false;
  // Stamped before the attempt, so failed tries are throttled too: after one at 5000, a call at
  // 5999 returns false and one at 6000 tries again.
  last_try_ms_ = monotonic_ms;
  if (!lock_->TryAcquire()) {
    last_error_ = lock_->last_error();
    return false;
  }
  // The epoch is taken with the lock held, so no two services take one at once.
  if (!ledger_->TakeEpoch(host_, wall_ms, &takeover_)) {
    last_error_ = ledger_->last_error();
    // Without an epoch this service cannot lead, and keeping the lock would shut the others out.
    lock_->Release();
    return false;
  }
  last_error_.clear();
  leading_ = true;
  return true;
}

bool Leadership::StillLeading(int64_t wall_ms) {
  if (!leading_) return false;
  if (!lock_->StillHeld()) {
    StepDown(lock_->last_error());
    return false;
  }
  RunLedger::Claim alive = ledger_->Alive(wall_ms);
  if (alive == RunLedger::Claim::kStale) {
    StepDown("another service took the group over");
    return false;
  }
  // A stamp that did not reach the server only widens the next leader's look back.
  return true;
}

bool Leadership::MayStart(const std::string& job, std::optional<int64_t> due_ms, int64_t wall_ms) {
  if (!leading_) return false;
  RunLedger::Claim claim =
      due_ms ? ledger_->ClaimDue(job, *due_ms, wall_ms) : ledger_->CheckEpoch();
  switch (claim) {
    case RunLedger::Claim::kClaimed:
      return true;
    // An earlier claim on this due time refuses just this start; leadership is kept.
    case RunLedger::Claim::kTaken:
      return false;
    case RunLedger::Claim::kStale:
      StepDown("another service took the group over");
      return false;
    case RunLedger::Claim::kFailed:
      // Unclaimed, the start could be made again by the next leader.
      last_error_ = ledger_->last_error();
      return false;
  }
  return false;
}

bool Leadership::NoLeaderTakesCommands(bool pending, int64_t monotonic_ms) {
  if (!pending) {
    pending_since_ms_.reset();
    return false;
  }
  std::optional<int64_t> alive;
  int64_t epoch = 0;
  if (!ledger_->GroupState(&epoch, &alive)) return false;
  // A changed stamp restarts the wait. With the same stamp since 10000, the answer turns true at
  // 15000; a new one seen at 12000 moves that to 17000.
  if (!pending_since_ms_ || alive != alive_seen_) {
    pending_since_ms_ = monotonic_ms;
    alive_seen_ = alive;
    return false;
  }
  return monotonic_ms - *pending_since_ms_ >= kStandbyAnswerMs;
}

bool Leadership::Announce(int64_t monotonic_ms) {
  // True here means only that it is too soon to write again, even if the last attempt failed.
  if (announced_ms_ && monotonic_ms - *announced_ms_ < kTryEveryMs) return true;
  announced_ms_ = monotonic_ms;
  if (members_conn_ == nullptr || PQstatus(members_conn_) != CONNECTION_OK) {
    PQfinish(members_conn_);
    members_conn_ =
        PgConnect(config_.connection, config_.password_file, "vantorix-member",
                  {{"connect_timeout", "3"}, {"tcp_user_timeout", "3000"}}, &last_error_);
    if (members_conn_ == nullptr) return false;
  }
  std::optional<int64_t> alive;
  if (leading_) {
    group_epoch_ = takeover_.epoch;
  } else {
    // A standby names the group's epoch; the one it knew when the server cannot say.
    int64_t epoch = 0;
    if (ledger_->GroupState(&epoch, &alive)) group_epoch_ = epoch;
  }
  ClusterMember me;
  me.host = host_;
  me.pid = CurrentProcess().pid;
  me.role = leading_ ? "active" : "standby";
  me.epoch = group_epoch_;
  return AnnounceMember(members_conn_, group_, me, &last_error_);
}

void Leadership::StepDown(const std::string& why) {
  leading_ = false;
  // Copied before Release, since `why` may refer to the lock's own error text.
  last_error_ = why;
  lock_->Release();
}

}  // namespace vx
