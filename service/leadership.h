#ifndef VANTORIX_SERVICE_LEADERSHIP_H_
#define VANTORIX_SERVICE_LEADERSHIP_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/leader_lock.h"
#include "platform/run_ledger.h"
#include "platform/store_config.h"

struct pg_conn;

namespace vx {

// One service of a job group whose store is on a PostgreSQL server: several
// services, each with its own home and the same store.conf, of which the
// holder of the group's LeaderLock is the active one and the others are
// standbys. The active one took the group's next epoch in the run ledger when
// it took the lock; it checks both before every pass and claims every start
// in the ledger, and steps down the moment either says it is no longer the
// leader. Only the service thread calls it.
class Leadership {
 public:
  // How long a leader may go without asking its lock before the server cuts
  // it off (the least; three timer intervals when that is longer).
  static constexpr int kLeastStallMs = 3000;
  // How long a standby watches a command wait in the mailbox, with no leader
  // passing, before it answers "standby".
  static constexpr int64_t kStandbyAnswerMs = 5000;

  // `host` names this service among the group's.
  Leadership(StoreConfig config, std::string host);
  ~Leadership();
  Leadership(const Leadership&) = delete;
  Leadership& operator=(const Leadership&) = delete;

  // The job group and the service's timer interval, once they are read;
  // before the first TryTakeOver.
  void SetGroup(const std::string& group, int timer_interval_ms);

  // A standby's try, at most once a second (by `monotonic_ms`): true when it
  // took the lock and the group's next epoch now.
  bool TryTakeOver(int64_t monotonic_ms, int64_t wall_ms);
  // The leader, before a pass: asks its lock and stamps the pass at
  // `wall_ms`; false when it has lost either (it is a standby then).
  bool StillLeading(int64_t wall_ms);
  // Before a start: claims `job`'s due time (a start without one checks the
  // epoch only). False when another service started it, or when this one
  // leads no more (it steps down).
  bool MayStart(const std::string& job, std::optional<int64_t> due_ms, int64_t wall_ms);
  // A standby with a command waiting in the mailbox (`pending`): true once it
  // has waited kStandbyAnswerMs while no leader stamped a pass.
  bool NoLeaderTakesCommands(bool pending, int64_t monotonic_ms);
  // Every pass, leader or standby: at most once a second, this service's row
  // in the group's members table (its role and epoch, a standby's the
  // group's), on a connection of its own. False with last_error() when the
  // server could not take it.
  bool Announce(int64_t monotonic_ms);

  bool leading() const { return leading_; }
  const std::string& host() const { return host_; }
  const Takeover& takeover() const { return takeover_; }
  RunLedger& ledger() { return *ledger_; }
  // Why the last step failed on the server's side ("" when it did not).
  const std::string& last_error() const { return last_error_; }

 private:
  void StepDown(const std::string& why);

  StoreConfig config_;
  std::string host_;
  std::string group_;
  std::unique_ptr<LeaderLock> lock_;
  std::unique_ptr<RunLedger> ledger_;
  bool leading_ = false;
  Takeover takeover_;
  std::optional<int64_t> last_try_ms_;
  std::string last_error_;
  // A standby's watch of a waiting command: since when, and the leader's
  // stamp it saw then.
  std::optional<int64_t> pending_since_ms_;
  std::optional<int64_t> alive_seen_;
  // The members table's connection, and the last announcement.
  pg_conn* members_conn_ = nullptr;
  std::optional<int64_t> announced_ms_;
  int64_t group_epoch_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_SERVICE_LEADERSHIP_H_
