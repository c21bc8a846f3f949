/*
 * Keeps the history of job runs in a database, with running totals and a cache of each job's
 * latest row. Starts and misses are written at once, while ends are queued and go out with the
 * next transaction, be it a start, a miss, a pass, a prune or the destructor. Open must succeed
 * first, as the recording methods return early without a database. Missed runs found elsewhere are
 * handed over under a mutex and recorded by the next pass.
 */
#include "runtime/run_recorder.h"

#include <algorithm>

#include "logs/run_paths.h"
#include "platform/directory.h"
#include "platform/host_name.h"
#include "platform/output_trim.h"
#include "runtime/run_totals.h"

namespace vx {
namespace {

constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kPruneEveryMs = 60'000;
// Rows removed by age in one pass, so that a long-stopped service's first
// pass does not remove a month of runs at once.
constexpr int kPruneBatch = 500;

}  // namespace

RunRecorder::RunRecorder(std::string home) : home_(std::move(home)), host_(HostName()) {}

// Ends still queued would be lost with the object, so they are written here.
RunRecorder::~RunRecorder() {
  if (db_ == nullptr || ends_.empty()) return;
  BeginWithEnds();
  db_->Commit();
}

bool RunRecorder::Open(std::string* error) {
  db_ = RunHistoryDatabase::Open(RunHistoryPath(home_), true, error);
  if (db_ == nullptr) return false;
  // The last id and the alive time describe the previous service run; the alive time is kept now
  // because the first pass may overwrite it.
  last_id_ = db_->LastId();
  last_alive_ = db_->Alive();
  // Rows still marked running at this point belong to an earlier process, so their result becomes
  // "unknown".
  db_->CloseRunning("unknown");
  return true;
}

void RunRecorder::ReadSettings(TBrellRegIniFile& root) {
  // Filled as a local and assigned last, so a read that throws leaves the old settings complete.
  RunSettings settings;
  // The 64-bit factor keeps the product from overflowing: 2097152 KB is already 2^31 bytes. The
  // lower bound of 1 applies to all three limits.
  settings.output_cap_bytes =
      int64_t{1024} * std::max(1, ReadValue(root, "Config", values::kRunOutputMaxKB));
  settings.keep_runs = std::max(1, ReadValue(root, "Config", values::kRunsKeep));
  settings.keep_days = std::max(1, ReadValue(root, "Config", values::kRunsKeepDays));
  settings_ = settings;
}

std::string RunRecorder::OutputFile(const std::string& job, int64_t run_id) {
  std::string folder = RunOutputFolder(home_, job);
  // A folder is created once per recorder and then remembered. An empty path tells the caller that
  // it could not be made.
  if (folders_made_.count(folder) == 0) {
    std::string error;
    if (!MakeDirectories(folder, 0700, &error)) return "";
    folders_made_.insert(folder);
  }
  return RunOutputPath(home_, job, run_id);
}

void RunRecorder::Started(const RunRow& row) {
  if (db_ == nullptr) return;
  RunRow full = row;
  full.host = host_;
  // Queued ends share the transaction of this insert, which saves a separate commit.
  BeginWithEnds();
  db_->Insert(full);
  db_->Commit();
  // Ended needs this entry to work out the duration; a run without one is not recorded as ended.
  started_ms_[row.id] = row.start_ms;
  latest_[row.job] = std::move(full);
}

void RunRecorder::NameOutput(const std::string& job, int64_t run_id, const std::string& path) {
  if (db_ == nullptr) return;
  std::string error;
  TrimOutputFile(path, settings_.output_cap_bytes, &error);
  db_->SetOutput(run_id, path);
  auto latest = latest_.find(job);
  // A newer run may have taken the job's place in the cache, so the path is set only if the ids
  // agree.
  if (latest != latest_.end() && latest->second.id == run_id) latest->second.output = path;
}

void RunRecorder::Ended(const std::string& job, int64_t run_id, int64_t end_ms,
                        std::optional<int64_t> exit_code, const std::string& result,
                        bool has_output) {
  if (db_ == nullptr) return;
  auto started = started_ms_.find(run_id);
  // A run not started through this recorder, or already ended, has no start time. Its output is
  // still cut to the cap, but no end or total is written, so a second call cannot count a run
  // twice.
  if (started == started_ms_.end()) {
    if (has_output) TrimOutput(job, run_id);
    return;
  }
  // A clock set back during the run gives 0 rather than a negative duration; a start at 10000 and
  // an end at 12500 give 2.5 seconds.
  double seconds = static_cast<double>(std::max<int64_t>(0, end_ms - started->second)) / 1000.0;
  started_ms_.erase(started);
  auto latest = latest_.find(job);
  if (latest != latest_.end() && latest->second.id == run_id) {
    latest->second.end_ms = end_ms;
    latest->second.duration_ms = std::max<int64_t>(0, end_ms - latest->second.start_ms);
    latest->second.exit_code = exit_code;
    latest->second.result = result;
  }
  // The cache above already shows the end, although the database gets it only with the next
  // transaction.
  ends_.push_back(PendingEnd{job, run_id, end_ms, exit_code, result, has_output, seconds});
  to_prune_.insert(job);
}

// Leaves the transaction open: each caller adds its own writes and must then commit. With nothing
// queued it only begins one.
void RunRecorder::BeginWithEnds() {
  // Cut first: the end is written when the output is as it stays.
  for (const PendingEnd& end : ends_) {
    if (end.has_output) TrimOutput(end.job, end.run_id);
  }
  db_->Begin();
  for (const PendingEnd& end : ends_) {
    db_->End(end.run_id, end.end_ms, end.exit_code, end.result);
    db_->AddToTotal(RunsTotalName(end.result), 1);
    db_->AddToTotal(DurationBucketName(DurationBucket(end.seconds)), 1);
    db_->AddToTotal(kDurationSumName, end.seconds);
    db_->AddToTotal(kDurationCountName, 1);
  }
  ends_.clear();
}

void RunRecorder::Missed(const std::string& job, const std::string& trigger, int64_t due_ms,
                         const std::string& reason) {
  if (db_ == nullptr) return;
  // Remembers one due time per job, so repeated reports of the same miss are counted once. A
  // different due time replaces the old one and is recorded.
  auto [it, added] = missed_due_.try_emplace(job, due_ms);
  if (!added) {
    if (it->second == due_ms) return;
    it->second = due_ms;
  }
  RunRow row{.id = NewRunId(),
             .job = job,
             .host = host_,
             .trigger = trigger,
             .due_ms = due_ms,
             .result = "missed",
             .reason = reason};
  BeginWithEnds();
  db_->Insert(row);
  db_->AddToTotal(MissedTotalName(reason), 1);
  db_->Commit();
  to_prune_.insert(job);
  latest_[job] = std::move(row);
}

std::optional<RunRow> RunRecorder::Latest(const std::string& job) const {
  auto it = latest_.find(job);
  if (it == latest_.end()) return std::nullopt;
  return it->second;
}

void RunRecorder::TrimOutput(const std::string& job, int64_t run_id) {
  std::string error;
  TrimOutputFile(RunOutputPath(home_, job, run_id), settings_.output_cap_bytes, &error);
}

void RunRecorder::Pass(int64_t now_ms) {
  if (db_ == nullptr) return;
  if (!ends_.empty()) {
    BeginWithEnds();
    db_->Commit();
  }
  // The flag lets a pass without deliveries skip the mutex. It is cleared under the lock together
  // with the swap, so a delivery that comes later sets it again and is not lost.
  if (has_delivered_.load(std::memory_order_acquire)) {
    std::vector<RunRow> missed;
    {
      std::lock_guard<std::mutex> lock(delivered_mutex_);
      missed.swap(delivered_);
      has_delivered_.store(false, std::memory_order_release);
    }
    // Runs after the lock is released, so database work does not hold up a delivering thread.
    for (const RunRow& row : missed) Missed(row.job, row.trigger, row.due_ms, row.reason);
  }
  // A clock set back writes at once, so the time kept is never ahead of the clock.
  if (now_ms - alive_written_ms_ >= kAliveEveryMs || now_ms < alive_written_ms_) {
    db_->SetAlive(now_ms);
    alive_written_ms_ = now_ms;
  }
  if (now_ms - pruned_ms_ >= kPruneEveryMs || now_ms < pruned_ms_) Prune(now_ms);
}

// Removes rows by age first, in a limited batch, then by count, but only for jobs that had an end
// or a miss since the last prune. With 30 days kept, the age limit lies 2592000000 ms before now.
void RunRecorder::Prune(int64_t now_ms) {
  pruned_ms_ = now_ms;
  BeginWithEnds();
  std::vector<RunRow> removed =
      db_->PruneBefore(now_ms - int64_t{settings_.keep_days} * kDayMs, kPruneBatch);
  for (const std::string& job : to_prune_) {
    std::vector<RunRow> beyond = db_->PruneJob(job, settings_.keep_runs);
    removed.insert(removed.end(), beyond.begin(), beyond.end());
  }
  db_->Commit();
  to_prune_.clear();
  // Files go after the commit, once their rows have been removed.
  RemoveOutputs(removed);
}

void RunRecorder::Stopped(int64_t now_ms) {
  if (db_ == nullptr) return;
  // Prunes whatever the interval says, which also writes the queued ends.
  Prune(now_ms);
  db_->SetAlive(now_ms);
}

// Touches only the guarded list and the flag, leaving the database and the caches to the thread
// that runs the passes.
void RunRecorder::Deliver(std::vector<RunRow> missed) {
  std::lock_guard<std::mutex> lock(delivered_mutex_);
  delivered_.insert(delivered_.end(), std::make_move_iterator(missed.begin()),
                    std::make_move_iterator(missed.end()));
  has_delivered_.store(true, std::memory_order_release);
}

void RunRecorder::RemoveOutputs(const std::vector<RunRow>& removed) {
  std::string error;
  for (const RunRow& row : removed) {
    // The stored output only tells whether there is something to delete; the path itself is
    // rebuilt from the job and the run id.
    if (!row.output.empty()) RemoveTree(RunOutputPath(home_, row.job, row.id), &error);
  }
}

}  // namespace vx
