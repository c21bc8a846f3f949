#ifndef VANTORIX_PLATFORM_RUN_HISTORY_DATABASE_H_
#define VANTORIX_PLATFORM_RUN_HISTORY_DATABASE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// One run of a job, or one due time that passed without a start. Times are
// milliseconds of the local wall clock since 1970-01-01 00:00 (no time zone),
// as the service's clock reads them; 0 means "none".
struct RunRow {
  int64_t id = 0;
  std::string job{};
  std::string host{};
  // Why it started: "fixed time", "every 15 minutes", "run late", "retry", ...
  std::string trigger{};
  int64_t due_ms = 0;
  int64_t start_ms = 0;
  int64_t end_ms = 0;
  int64_t duration_ms = 0;
  std::optional<int64_t> exit_code{};
  // "running", "succeeded", "failed", "terminated", "refused", "launch
  // failed", "missed", "unknown" (the service ended while it ran).
  std::string result{};
  // Missed runs: why ("service not running", "held", ...).
  std::string reason{};
  int retries = 0;
  // The run's output file; "" when it has none.
  std::string output{};
};

// The history of runs: its own SQLite file beside the hives (WAL, no sync on
// commit, as the hives), written by the service alone and read by vxctl and
// the console at the same time. Rows are found by job (letter case ignored,
// as job names are) and id through an index, so the newest runs of one job
// come back at once whatever the table holds. Running totals per name (the
// metrics' counters) live beside the rows and are never pruned.
//
// One object per connection, used from one thread.
class RunHistoryDatabase {
 public:
  // Opens `file`; with `create` makes it (mode 0600) and its tables when
  // missing. Null, with `error` set, when that fails.
  static std::unique_ptr<RunHistoryDatabase> Open(const std::string& file, bool create,
                                                  std::string* error);
  virtual ~RunHistoryDatabase() = default;

  // Several writes as one transaction; every write outside one commits alone.
  virtual bool Begin() = 0;
  virtual bool Commit() = 0;

  // The highest id in use (0 for none).
  virtual int64_t LastId() = 0;
  // A new row, with its id set by the caller.
  virtual bool Insert(const RunRow& row) = 0;
  // Sets the end, duration (from the row's start), exit code and result.
  virtual bool End(int64_t id, int64_t end_ms, std::optional<int64_t> exit_code,
                   const std::string& result) = 0;
  // Names the row's output file (a run of a job type that writes its own lines).
  virtual bool SetOutput(int64_t id, const std::string& output) = 0;
  // Gives every row still "running" the result `result` and returns how many.
  virtual int CloseRunning(const std::string& result) = 0;
  // Adds `amount` to the total `name` (made at 0).
  virtual bool AddToTotal(const std::string& name, double amount) = 0;
  virtual std::map<std::string, double> Totals() = 0;

  // The newest `limit` rows of `job`, newest first.
  virtual std::vector<RunRow> JobRuns(const std::string& job, int limit) = 0;
  // One row of `job`; id 0 is its newest.
  virtual std::optional<RunRow> FindRun(const std::string& job, int64_t id) = 0;
  // Missed runs due at or after `since_ms`, oldest first, at most `limit`.
  virtual std::vector<RunRow> Missed(int64_t since_ms, int limit) = 0;
  // Every row that started (a missed one: was due) in [from_ms, to_ms), of
  // all jobs, in the order of that time, read from the time index one at a
  // time; `visit` returns false to stop.
  virtual void EachBetween(int64_t from_ms, int64_t to_ms,
                           const std::function<bool(const RunRow&)>& visit) = 0;
  // Removes the ended rows of `job` beyond its newest `keep`; returns their
  // id, job and output.
  virtual std::vector<RunRow> PruneJob(const std::string& job, int keep) = 0;
  // Removes at most `limit` ended rows that started (or were due) before
  // `before_ms`; returns their id, job and output.
  virtual std::vector<RunRow> PruneBefore(int64_t before_ms, int limit) = 0;

  // When the service last told it was running (for the runs it missed while
  // it was not); nullopt before the first time.
  virtual std::optional<int64_t> Alive() = 0;
  virtual bool SetAlive(int64_t at_ms) = 0;

  virtual std::string last_error() const = 0;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_RUN_HISTORY_DATABASE_H_
