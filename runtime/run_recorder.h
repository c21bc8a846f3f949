#ifndef VANTORIX_RUNTIME_RUN_RECORDER_H_
#define VANTORIX_RUNTIME_RUN_RECORDER_H_

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/run_history_database.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {

// Where each run's output goes and how much of it, and of the history, stays.
struct RunSettings {
  // The most bytes a run's output file keeps (iRunOutputMaxKB): the end.
  int64_t output_cap_bytes = int64_t{1024} * DefaultOf(values::kRunOutputMaxKB);
  // Runs (and missed due times) kept per job (iRunsKeep), and for how many
  // days at most (iRunsKeepDays); their output files go with them.
  int keep_runs = DefaultOf(values::kRunsKeep);
  int keep_days = DefaultOf(values::kRunsKeepDays);
};

// The service's record of runs: one row per run in the history database
// (<home>/history.db), each program run's output in <home>/runs/<job>/<run
// id>.log, the due times that passed without a start, the running totals the
// metrics show, and the time the service last ran. Owned by the host
// (vxsvc's main) and lent to the job loop through ServiceContext::runs; a
// service without one (`vxctl plan`, most tests) records nothing.
//
// Run ids come from memory, counted up from the history's highest at Open,
// so a program's output file is named before its start without a write to
// the history; the row is written once the program has been started.
// Called on the service thread only, except Deliver.
class RunRecorder {
 public:
  explicit RunRecorder(std::string home);
  ~RunRecorder();
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // Opens the history (made when missing) and gives runs that an earlier
  // service run left running the result "unknown": nobody saw them end.
  bool Open(std::string* error);
  // Reads the settings from the root key's Config section.
  void ReadSettings(TBrellRegIniFile& root);
  const RunSettings& settings() const { return settings_; }

  int64_t NewRunId() { return ++last_id_; }
  // The output file of a program's run, its folder made; "" when the folder
  // cannot be made (the program then writes where the service does).
  std::string OutputFile(const std::string& job, int64_t run_id);

  // A run has started (or failed to): its row as it stands.
  void Started(const RunRow& row);
  // A run of a type other than a program wrote lines into its output file:
  // the file is cut to the cap and its row names it.
  void NameOutput(const std::string& job, int64_t run_id, const std::string& path);
  // A run has ended: its end, exit code and result, the totals, and the
  // output file cut to the cap. Written with the next row (a start, so that
  // a program due in the same pass is not kept waiting for it) or at the
  // pass's end (Pass), whichever comes first. The job's runs beyond the kept
  // count are removed by the next minute's Pass, away from the run's own pass.
  void Ended(const std::string& job, int64_t run_id, int64_t end_ms,
             std::optional<int64_t> exit_code, const std::string& result, bool has_output);
  // A due time passed without a start. The same job and due time is recorded
  // once, however many passes find it.
  void Missed(const std::string& job, const std::string& trigger, int64_t due_ms,
              const std::string& reason);
  // Keeps a running program's output within the cap.
  void TrimOutput(const std::string& job, int64_t run_id);

  // Once a pass: writes the ends not written yet, notes that the service runs (every
  // kAliveEveryMs), removes (once a minute) runs older than the kept days and those beyond the kept
  // count of the jobs that ran since, and writes the missed runs handed over
  // by Deliver.
  void Pass(int64_t now_ms);
  // The service stops at `now_ms`: the last pruning, and the time it ran.
  void Stopped(int64_t now_ms);

  // The job's newest run or missed due time recorded by this service run,
  // as it stands now; nullopt for none.
  std::optional<RunRow> Latest(const std::string& job) const;

  // When the service last ran before this run, as the history said at Open.
  std::optional<int64_t> last_alive() const { return last_alive_; }
  // Any thread: missed runs found beside the service thread (the due times
  // of the time the service was not running), written by the next Pass.
  void Deliver(std::vector<RunRow> missed);

  static constexpr int64_t kAliveEveryMs = 1000;

 private:
  // An end recorded but not written yet.
  struct PendingEnd {
    std::string job;
    int64_t run_id = 0;
    int64_t end_ms = 0;
    std::optional<int64_t> exit_code;
    std::string result;
    bool has_output = false;
    double seconds = 0;
  };

  // Cuts the outputs of the pending ends, begins a transaction and writes
  // them into it; the caller adds its own writes and commits.
  void BeginWithEnds();
  // Deletes the output files of removed rows, from their job and id only.
  void RemoveOutputs(const std::vector<RunRow>& removed);
  // Removes the runs beyond the kept days, and beyond the kept count of the
  // jobs that ran since the last time.
  void Prune(int64_t now_ms);

  std::string home_;
  std::unique_ptr<RunHistoryDatabase> db_;
  std::string host_;
  RunSettings settings_;
  int64_t last_id_ = 0;
  std::optional<int64_t> last_alive_;
  int64_t alive_written_ms_ = 0;
  int64_t pruned_ms_ = 0;
  std::set<std::string> folders_made_;
  // Jobs with runs recorded since the last pruning.
  std::set<std::string> to_prune_;
  std::vector<PendingEnd> ends_;
  // Start times of the runs not yet ended, by id.
  std::map<int64_t, int64_t> started_ms_;
  // The newest row of each job that ran or missed a due time, by job.
  std::map<std::string, RunRow> latest_;
  // The last due time recorded as missed, by job.
  std::map<std::string, int64_t> missed_due_;
  std::mutex delivered_mutex_;
  std::vector<RunRow> delivered_;
  std::atomic<bool> has_delivered_{false};
};

}  // namespace vx

#endif  // VANTORIX_RUNTIME_RUN_RECORDER_H_
