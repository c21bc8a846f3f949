#ifndef VANTORIX_SERVICE_JOB_LOOP_H_
#define VANTORIX_SERVICE_JOB_LOOP_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "followup/job_follow_up.h"
#include "runtime/job_handler.h"
#include "runtime/service_context.h"
#include "service/job_types.h"
#include "service/scheduler_tick.h"

namespace vx {

// Why a waiting job was found due.
enum class StartReason { kStartRequest, kRetry, kCustomTime, kFixedTime, kRunLate };

// The job loop: once per pass, every record of the table in slot order.
//
// A record is on one road. Waiting (state 0), it is tested for being due: a
// pending start request after its countdown, else its custom time type or
// pending retry, else its fixed start time or the run-late allowance; a due
// job must pass the time windows and the concurrency limit. It then passes the
// prestart step and starts: a program job launches its process and is running
// (state 1, or 3 when it counts as complete at once); any other type runs its
// handler inside the pass and has ended (state 2) when it returns. Running, a
// program is watched: its exit, or its termination rule, ends it. Ended, a
// failure may schedule a retry (back to waiting); otherwise the end values are
// written and the follow-up runs: notification, post-job actions, the hold
// test and the deletion of a job marked for it. The next second pass makes an
// ended job wait again (SchedulerTick).
//
// After a change of the wall clock (PassInfo::jumps) fixed and listed times
// are not due while the clock repeats times already passed, and those a
// forward change skipped are due once, in the next full pass, through the
// same windows, limit and prestart step as any start.
//
// The exit code of a job whose process cannot be asked (a refused job type, a
// program opened through the desktop) is 0.
class JobLoop {
 public:
  // Told of every start that passed the prestart step, just before the job's
  // handler or program launch runs.
  using StartObserver = std::function<void(int slot, StartReason reason)>;

  // `job_types` replaces the service's dispatch table (`vxctl plan` runs the
  // loop with handlers that do nothing); null keeps the service's own.
  JobLoop(ServiceContext& context, JobFollowUp& follow_up, const JobTypeTable* job_types = nullptr)
      : context_(context),
        follow_up_(follow_up),
        job_types_(job_types != nullptr ? *job_types : ServiceJobTypes(context)) {}

  void Run(const PassInfo& pass);
  // A service that leads its job group no more: only the programs it started
  // are watched to their end; nothing is started.
  void WatchRunning(const PassInfo& pass);
  void set_start_observer(StartObserver observer) { start_observer_ = std::move(observer); }

 private:
  // Whether a waiting record is due now (and within its windows and limits).
  bool StartTest(int slot, const PassInfo& pass, StartReason* reason);
  // A fixed start time: the time now or one a forward change skipped, or the
  // run-late allowance; never while the clock repeats times already passed,
  // nor for a time that came before the load and whose start is recorded.
  // Sets `reason` when due.
  bool FixedTimeDue(int slot, const PassInfo& pass, StartReason* reason);
  void Start(int slot, const PassInfo& pass, StartReason reason);
  // Whether the start gate lets this service start the due record (always
  // without one); a refused record is done with its due time.
  bool GateAllows(int slot, const PassInfo& pass, StartReason reason);
  void CompletionCheck(int slot, const PassInfo& pass);
  // Runs the job's handler from the dispatch table.
  JobOutcome Dispatch(const JobRun& run);
  // The follow-up after a run of a type 1-19 handler.
  void AfterHandler(int slot, bool success, const PassInfo& pass);
  // True when a retry was scheduled (the rest of the follow-up is skipped).
  bool RetryDecision(int slot, bool log_line);
  void WriteEndValues(const std::string& job_name, bool success, const LocalDateTime& now);
  void DeletionStep(int slot, bool success);
  void HoldTest(TList& record);
  void DecrementRunning();

  // The history of runs (context_.runs); each does nothing without one.
  // The due time a start (or miss) stands for: a fixed time's own second, or now.
  static int64_t DueMs(const TList& record, StartReason reason, const LocalDateTime& now);
  // Ends the record's run in the history with `result`.
  void EndRun(TList& record, std::optional<int64_t> exit_code, const std::string& result);
  // A held or suspended job's fixed time that is due now is missed.
  void NoteDueWithoutStart(int slot, const PassInfo& pass, const char* reason);
  // A due job was kept from starting (`why`): a time window or the
  // concurrency limit. It may still start while it stays due; the due time is
  // missed once a pass finds it no longer due and not started
  // (MissedWhenKeptOut).
  void KeptOut(int slot, const PassInfo& pass, StartReason reason, const char* why);
  void MissedWhenKeptOut(const std::string& job);

  ServiceContext& context_;
  JobFollowUp& follow_up_;
  JobTypeTable job_types_;
  StartObserver start_observer_;
  // Due times that jobs were kept out of and may still start for, by job.
  struct KeptOutDue {
    std::string trigger;
    int64_t due_ms;
    const char* reason;
  };
  std::map<std::string, KeptOutDue> kept_out_;
  // The last StartTest kept its job out.
  bool kept_out_now_ = false;
};

}  // namespace vx

#endif  // VANTORIX_SERVICE_JOB_LOOP_H_
