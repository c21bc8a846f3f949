#ifndef VANTORIX_PLATFORM_RUN_LEDGER_H_
#define VANTORIX_PLATFORM_RUN_LEDGER_H_

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct pg_conn;

namespace vx {

struct LedgerParam;

// What a service of a job group learns when it takes the group over.
struct Takeover {
  // The group's new epoch, this service's from now on.
  int64_t epoch = 0;
  // The last pass of the leader before, by its clock, and its host; nullopt
  // and "" when the group never had one.
  std::optional<int64_t> previous_alive_ms;
  std::string previous_host;
};

// The group's record of which due times were started, kept on the PostgreSQL
// server of the store, on a connection of its own:
//
//   vx_cluster_epochs(job_group, epoch, host, alive_ms): one row per group,
//     its epoch bumped by every new leader, its alive_ms stamped every pass;
//   vx_run_ledger(job_group, job, due_ms, epoch, host, claimed_ms): one row per
//     started due time, unique by (job_group, job, due_ms).
//
// A claim is one statement that holds the group's epoch row while it inserts
// (FOR SHARE): it waits for a takeover in progress and finds the new epoch,
// and a takeover waits for a claim in progress, whose row it then reads back.
// So a due time is claimed once across the group, and a leader whose epoch
// has moved on claims nothing. Claims and stamps commit without waiting for
// the server's disk (synchronous_commit off): other sessions see them at
// once, and the start's own record that the service commits next, before the
// program runs, flushes the server's log up to and past the claim.
// Not thread-safe.
class RunLedger {
 public:
  enum class Claim {
    kClaimed,  // this service starts it
    kTaken,    // claimed before, by this or another service of the group
    kStale,    // the group's epoch is no longer this service's
    kFailed,   // the server could not be asked (last_error says why)
  };

  // `connection` and `password_file` as in store.conf; `group` names the job group.
  RunLedger(std::string connection, std::string password_file, std::string group);
  ~RunLedger();
  RunLedger(const RunLedger&) = delete;
  RunLedger& operator=(const RunLedger&) = delete;

  // Takes the group's next epoch for `host` in one transaction, with the
  // previous leader's last stamp. Makes the tables on first use.
  bool TakeEpoch(const std::string& host, int64_t now_ms, Takeover* taken);
  // Claims `job`'s due time `due_ms` (milliseconds since the epoch, local wall clock).
  Claim ClaimDue(const std::string& job, int64_t due_ms, int64_t now_ms);
  // A start that stands for no due time: only whether the epoch is still ours.
  Claim CheckEpoch();
  // Stamps the leader's pass at `now_ms`; kStale when the epoch moved on.
  Claim Alive(int64_t now_ms);
  // The claimed due times of the group from `from_ms` to `to_ms` (both
  // included), as (job, due_ms); false when the server could not be asked.
  bool Claimed(int64_t from_ms, int64_t to_ms, std::set<std::pair<std::string, int64_t>>* claimed);

  // The group's epoch (0: none taken yet) and its leader's last stamped pass
  // (nullopt: none); false when the server could not be asked.
  bool GroupState(int64_t* epoch, std::optional<int64_t>* alive_ms);

  int64_t epoch() const { return epoch_; }
  const std::string& last_error() const { return last_error_; }

 private:
  bool Connect();
  // Runs one of the statements that answer (epoch rows matched, rows claimed).
  Claim Run(const char* sql, const std::vector<LedgerParam>& params);

  std::string connection_;
  std::string password_file_;
  std::string group_;
  std::string host_;
  pg_conn* conn_ = nullptr;
  int64_t epoch_ = 0;
  std::string last_error_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_RUN_LEDGER_H_
