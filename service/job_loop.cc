/*
 * Takes each job of the table through its life, one pass at a time. Run sends a running job to
 * CompletionCheck and any other to StartTest, and a job found due goes on to Start, which asks the
 * gate, makes the prestart checks and calls the handler through Dispatch. A program then stays
 * running until a later pass completes it, while other types usually finish in the same pass
 * through AfterHandler. Both ways end in RetryDecision or in the follow-up steps. The methods
 * share the table's records, the running count that the concurrency limit is tested against, and
 * the due times that jobs were kept out of.
 */
#include "service/job_loop.h"

#include <functional>

#include "logs/date_text.h"
#include "platform/tick_timer.h"
#include "runtime/job_loader.h"
#include "scheduling/custom_time.h"
#include "scheduling/recorded_start.h"
#include "scheduling/run_late.h"
#include "scheduling/time_window.h"
#include "service/job_types.h"
#include "service/program_launch.h"
#include "service/start_trigger.h"
#include "store/brell_reg_ini_file.h"
#include "store/store_pass.h"
#include "store/value_read.h"

namespace vx {
namespace {

// The fields are not padded, so five past two reads "2:5:0". It is meant for debug lines.
std::string Clock3(int hour, int minute, int second) {
  return std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second);
}

bool IsFileJob(int job_type) {
  return job_type == 2 || job_type == 3 || job_type == 4 || job_type == 5 || job_type == 11;
}

// Whether nothing in a pass at `now` concerns the record: it waits, or is held
// or inactive, for a fixed time in another minute that no run-late allowance
// reaches. Most records of a full table are such in most passes, so the loop
// passes them over on the fields of the record's first cache line alone.
bool WaitsForAnotherMinute(const TList& record, const LocalDateTime& now) {
  // Tested before Hold, because a held job in its own minute must still reach NoteDueWithoutStart
  // to be recorded as missed.
  if (record.Hour == now.hour && record.Minute == now.minute) return false;
  if (record.Hold != 0 || !record.Active) return true;
  // Each of these fields means work in any minute: a request, a countdown, a custom schedule or a
  // retry. A record with one of them set must go through StartTest in every pass. The run-late
  // test comes last, as it needs a call.
  return record.State == kJobWaiting && !record.RunNow && record.PrestartCountdown == 0 &&
         record.CustomTimeType == 0 && record.RetryNumber == 0 &&
         (record.RunLate < 1 ||
          !RunLateAllowed(now.hour, now.minute, record.Hour, record.Minute, record.RunLate));
}

}  // namespace

// A suspended pass records the fixed times that come due and does nothing else: no job is started,
// and running ones are not completed on this path.
void JobLoop::Run(const PassInfo& pass) {
  if (pass.suspended) {
    for (int slot = 0; slot < context_.table.count(); ++slot) {
      NoteDueWithoutStart(slot, pass, context_.table[slot].Hold != 0 ? "held" : "suspended");
    }
    return;
  }
  // Passing records over is exact only when no clock change is served, no
  // per-job debug line is due and the record was kept out of no due time.
  bool pass_over = !(pass.minute_pass && context_.debug()) && pass.jumps.served.empty() &&
                   pass.jumps.skipped.empty() && !pass.jumps.skipped_only;
  for (int slot = 0; slot < context_.table.count(); ++slot) {
    TList& record = context_.table[slot];
    // A job with an open kept-out entry is not passed over, even outside its minute, since the
    // entry is closed as missed only when StartTest finds the job no longer due.
    if (pass_over && WaitsForAnotherMinute(record, pass.now) &&
        (kept_out_.empty() || !kept_out_.contains(record.JobName))) {
      continue;
    }
    if (record.Hold != 0) NoteDueWithoutStart(slot, pass, "held");
    // A held record stops here before its state is looked at, so a running job with Hold set is
    // not completed by Run. WatchRunning goes by the state alone.
    if (record.Hold != 0 || !record.Active) continue;
    if (pass.minute_pass && context_.debug()) {
      context_.log.Log("Debug:  Timerloop, check job index " + std::to_string(slot),
                       record.JobName);
    }
    // The pass before a new day's list only starts the old day's skipped times.
    if (pass.jumps.skipped_only &&
        (record.State != kJobWaiting || record.RunNow || record.RetryNumber != 0)) {
      continue;
    }
    try {
      if (record.State == kJobRunning || record.State == kJobRunningComplete) {
        CompletionCheck(slot, pass);
      } else if (StartReason reason = StartReason::kFixedTime; StartTest(slot, pass, &reason)) {
        // The job starts after all, so its kept-out entry is dropped without a missed row.
        kept_out_.erase(record.JobName);
        Start(slot, pass, reason);
      } else if (!kept_out_now_) {
        // StartTest found the job neither due nor kept out, so a due time it was kept out of
        // earlier is now over. Take a job set for 10:45 with no run-late allowance while the
        // concurrency limit is reached: the passes of that minute keep one entry, and the first
        // pass of 10:46 records it as missed. Had a running job ended at 10:45:30, the job would
        // have started instead.
        MissedWhenKeptOut(record.JobName);
      }
    } catch (const ERegistryException& error) {
      // One job's bad value stops only that job's step, never the other jobs.
      context_.log.Log(error.what(), record.JobName);
    }
  }
}

// Completes running jobs and starts none. Errors are caught per job, so that one bad value does
// not keep the others from being completed.
void JobLoop::WatchRunning(const PassInfo& pass) {
  for (int slot = 0; slot < context_.table.count(); ++slot) {
    TList& record = context_.table[slot];
    if (record.State != kJobRunning && record.State != kJobRunningComplete) continue;
    try {
      CompletionCheck(slot, pass);
    } catch (const ERegistryException& error) {
      context_.log.Log(error.what(), record.JobName);
    }
  }
}

// Decides whether the job is to start now and, if so, why. A start request is looked at first and
// skips the ended state, the schedule and the time window, but not the concurrency limit. The
// method also changes the record: it counts down, clears the request and resets counters, so it
// must be called once per pass and slot, not as a mere query.
bool JobLoop::StartTest(int slot, const PassInfo& pass, StartReason* reason) {
  TList& record = context_.table[slot];
  const LocalDateTime& now = pass.now;
  bool debug_now = pass.minute_pass && context_.debug();
  kept_out_now_ = false;
  if (debug_now) {
    context_.log.Log(
        "Debug:  job inactive, testing to start, Retry:" + std::to_string(record.RetryNumber) +
            " Wait:" + std::to_string(record.MinuteCounter),
        record.JobName);
  }
  bool due = false;
  if (record.RunNow) {
    // Counts on second passes alone: a countdown of 3 takes three of them to reach 0, and the pass
    // after that starts the job.
    if (record.PrestartCountdown >= 1) {
      if (pass.second_pass) --record.PrestartCountdown;
      return false;
    }
    // Cleared before the start, so that one request gives at most one start.
    record.RunNow = false;
    due = true;
    *reason = StartReason::kStartRequest;
  } else {
    // An ended job waits here until its state is set back to waiting, which keeps it from starting
    // again straight away. RetryDecision does that for a retry.
    if (record.State == kJobEnded) return false;
    if (record.PrestartCountdown >= 1) {
      if (pass.second_pass) --record.PrestartCountdown;
      return false;
    }
    if (record.CustomTimeType != 0 || record.RetryNumber != 0) {
      // While a retry is pending, the job's own schedule is not tested. Type 5 has no time test
      // here at all, so it starts on a request or as a retry.
      if (record.CustomTimeType != 5 && record.RetryNumber == 0) {
        if (debug_now) {
          context_.log.Log("Debug:  (idx " + std::to_string(slot) +
                               "): checking custom schedule (type " +
                               std::to_string(record.CustomTimeType) + ")(ms " +
                               std::to_string(now.millisecond) + ")",
                           record.JobName);
        }
        due =
            CustomTimeDue(context_, slot, now, pass.minute_pass, pass.service_minutes, pass.jumps);
        *reason = StartReason::kCustomTime;
        // Reset as soon as the interval is due, before the time window and the limit are tested. A
        // job kept out by either therefore waits a full interval again instead of being due in
        // each pass.
        if (due && record.CustomTimeType == 3) record.MinuteCounter = 0;
        if (due && record.CustomTimeType == 6) record.SecondCounter = 0;
      } else if (record.RetryNumber >= 1 && record.MinuteCounter >= record.RetryDelay) {
        // RetryDecision set the minute counter to 0 when the run failed, so with a RetryDelay of 5
        // the retry comes once the counter reads 5. A delay of 0 makes it due at the next test.
        record.MinuteCounter = 0;
        record.SecondCounter = 0;
        due = true;
        *reason = StartReason::kRetry;
        if (context_.settings.log_job_starts) {
          context_.log.Log(" Starting Retry #" + std::to_string(record.RetryNumber),
                           record.JobName);
        }
      }
    } else {
      if (debug_now) {
        context_.log.Log("Debug:  (idx " + std::to_string(slot) + "): checking scheduled time: " +
                             Clock3(record.Hour, record.Minute, record.Second) +
                             " against real time: " + Clock3(now.hour, now.minute, now.second) +
                             " (ms " + std::to_string(now.millisecond) + ")",
                         record.JobName);
      }
      due = FixedTimeDue(slot, pass, reason);
    }
    // Applies to scheduled starts and retries. A start request does not come through here.
    if (due && !TimeWindowAllows(context_, slot, now, pass.minute_pass)) {
      if (pass.minute_pass && context_.settings.log_job_prestarts) {
        context_.log.Log("Job  not started because of Time Exclusion.", record.JobName);
      }
      KeptOut(slot, pass, *reason, "outside the time window");
      due = false;
    }
  }
  int32_t limit = context_.settings.max_concurrent;
  // A limit of 0 means no limit. With a limit of 2 and two jobs running, a due job is kept out,
  // and a fixed time may still start later in its minute.
  if (due && limit != 0 && context_.running_count >= limit) {
    if (context_.debug()) {
      context_.log.Log("Debug:  Could not start job: maximum jobs: " + std::to_string(limit) +
                           " already running",
                       record.JobName);
    }
    KeptOut(slot, pass, *reason, "concurrency limit");
    return false;
  }
  return due;
}

// Tests in a set order: times already served are refused, then the current minute, then the
// run-late allowance, then the times the clock jumped over. The current minute comes before
// run-late so that a punctual start is not reported as a late one.
bool JobLoop::FixedTimeDue(int slot, const PassInfo& pass, StartReason* reason) {
  const TList& record = context_.table[slot];
  const LocalDateTime& now = pass.now;
  // Skipped times are compared with the day of the list, not today. When the clock goes from
  // 23:41:11 on 1 May to 00:41:11 on 2 May, 23:50 is skipped on the first day and 00:30 on the
  // second.
  const ClockJumps& jumps = pass.jumps;
  // A time this run served before the clock went back is not due again.
  if (jumps.served.Covers(pass.today, record.Hour, record.Minute, record.Second)) return false;
  if (!jumps.skipped_only) {
    // Most records are tested every second and are due in few of them: the
    // due minute is worked out only for one that is.
    if (record.Hour == now.hour && record.Minute == now.minute &&
        (record.Second == 0 || record.Second == now.second)) {
      *reason = StartReason::kFixedTime;
      // Second 0 matches in every pass of the minute, so the flag is what keeps a job that has
      // already run from starting a second time.
      return !record.StartedThisMinute &&
             DueTimeStartable(context_, slot, DueMinute(now, record.Hour, record.Minute), now);
    }
    if (record.RunLate >= 1 &&
        RunLateAllowed(now.hour, now.minute, record.Hour, record.Minute, record.RunLate) &&
        DueTimeStartable(context_, slot, DueMinute(now, record.Hour, record.Minute), now)) {
      *reason = StartReason::kRunLate;
      return true;
    }
  }
  *reason = StartReason::kFixedTime;
  // Second 0 stands for the whole minute.
  return record.Second == 0
             ? jumps.skipped.CoversMinute(jumps.list_day, record.Hour, record.Minute)
             : jumps.skipped.Covers(jumps.list_day, record.Hour, record.Minute, record.Second);
}

// Carries a due job from the gate to its launch or to its end. Many exits return early, and each
// has to leave the state, the running count and the run's row in agreement.
void JobLoop::Start(int slot, const PassInfo& pass, StartReason reason) {
  TList& record = context_.table[slot];
  const std::string job = record.JobName;
  if (pass.minute_pass && context_.debug()) {
    context_.log.Log("Debug:  passed start test, preparing...", job);
  }
  // Asked before the prestart checks, so a start that is refused runs no checks and leaves no row
  // of a run.
  if (!GateAllows(slot, pass, reason)) return;
  TBrellRegIniFile store(context_.source, context_.JobGroupKey());
  std::string start_directory = DirectoryPart(ReadValue(store, job, values::kProgram));
  bool prestart_passed = true;
  if (ReadValue(store, job, values::kCheckPreStart) >= 1) {
    PrestartResult prestart = follow_up_.Prestart(job);
    if (!prestart.start_directory.empty()) start_directory = prestart.start_directory;
    const std::pair<const char*, bool> tests[] = {
        {" prestart: disk available test", prestart.disk_space},
        {" prestart: file exist test", prestart.file},
        {" prestart: dir contents test", prestart.directory},
        {" prestart: variable test", prestart.variable},
    };
    // All four results are logged even after one has failed, so that the log shows each cause.
    for (const auto& [text, passed] : tests) {
      if (context_.settings.log_job_prestarts) {
        context_.log.Log(std::string("Job ") + text + (passed ? " successful" : " failed"), job);
      }
      if (!passed) follow_up_.StatusRefresh(slot, job);
      prestart_passed = prestart_passed && passed;
    }
  }
  if (!prestart_passed) {
    // The job has not run, so it is recorded as a missed due time and gets no run row. The running
    // count is left alone, as it has not been raised yet.
    if (context_.runs != nullptr) {
      context_.runs->Missed(job, StartTrigger(store, record, reason, pass.now, false),
                            DueMs(record, reason, pass.now), "prestart check");
    }
    record.State = kJobEnded;
    record.StartedThisMinute = true;
    // A retry comes back through Start and makes the prestart checks again. The steps below are
    // for a job that has no retry left.
    if (RetryDecision(slot, true)) return;
    if (ReadValue(store, job, values::kDoPostJob)) {
      follow_up_.PostJobActions(slot, job, false);
      HoldTest(record);
    }
    follow_up_.Notify(false, NotifyPhase::kPrestart, false, "", job);
    return;
  }

  // Told only of starts that passed both the gate and the prestart checks, and before the handler
  // is called.
  if (start_observer_) start_observer_(slot, reason);
  RunRow run;
  if (context_.runs != nullptr) {
    run = RunRow{.id = context_.runs->NewRunId(),
                 .job = job,
                 .trigger = StartTrigger(store, record, reason, pass.now, false),
                 .due_ms = DueMs(record, reason, pass.now),
                 .start_ms = WallMilliseconds(context_.clock->Now()),
                 .result = "running",
                 .retries = record.RetryNumber};
    // Kept in the record because a program ends in a later pass, where EndRun needs the id to find
    // the row.
    record.RunId = run.id;
  }
  // Used up by this start. Otherwise the job would be due again as a late one while the allowance
  // still reaches the current time.
  record.RunLate = 0;
  record.LoadedAtMs = 0;
  if (record.JobType < 0 || record.JobType > JobTypeTable::kMaxJobType) return;
  // A program launch records its own start, just before the launch.
  if (record.JobType != 0) {
    RecordStart(store, job, context_.clock->Now());
    record.State = kJobRunning;
    follow_up_.StatusRefresh(slot, job);
    // Raised before the handler runs and lowered again in AfterHandler or, for a refused run, in
    // CompletionCheck. A program is counted further down, once it has been launched.
    ++context_.running_count;
    // Other types run inside the pass: their row is there while they run.
    if (context_.runs != nullptr) context_.runs->Started(run);
  } else if (context_.runs != nullptr) {
    run.output = context_.runs->OutputFile(job, run.id);
  }
  JobOutcome outcome = Dispatch(JobRun{job, slot, start_directory, record.TermType,
                                       record.ForceClose, DueMs(record, reason, pass.now)});
  // A program's row is written once it has started, so the launch waits for nothing.
  if (record.JobType == 0 && context_.runs != nullptr) context_.runs->Started(run);
  switch (outcome) {
    case JobOutcome::kLaunched: {
      follow_up_.StatusRefresh(slot, job);
      ++context_.running_count;
      bool complete_at_start = ReadValue(store, job, values::kJobComplete) == 0;
      // When the value is 0, a successful launch already counts as completion. The next
      // CompletionCheck then ends the job with exit code 0, even if the process is still active.
      record.State = complete_at_start ? kJobRunningComplete : kJobRunning;
      if (complete_at_start && context_.debug()) {
        context_.log.Log("Debug:  Job completed at successful program start", job);
      }
      break;
    }
    case JobOutcome::kLaunchFailed:
      // The row was written above although the launch failed, so there is one to close here.
      EndRun(record, std::nullopt, "launch failed");
      // When a retry follows, no notification is sent and the hold test is left for the final
      // failure.
      if (RetryDecision(slot, pass.minute_pass)) return;
      follow_up_.StatusRefresh(slot, job);
      HoldTest(record);
      break;
    // A refused type stays running; the next pass completes it like a program.
    case JobOutcome::kRefused:
      EndRun(record, std::nullopt, "refused");
      return;
    case JobOutcome::kSucceeded:
    case JobOutcome::kFailed:
      AfterHandler(slot, outcome == JobOutcome::kSucceeded, pass);
      return;
  }
  // RetryDecision sets RetryNumber to 0 when it gives up, so a final launch failure is notified
  // here, while the successful launch of a retry is not.
  if (record.RetryNumber == 0) {
    follow_up_.Notify(true, NotifyPhase::kRun, outcome == JobOutcome::kLaunched, "", job);
  }
}

// Finds the handler for the job's type and runs it to its end, with the operation log bound to
// this run meanwhile. Jobs that cannot be handled get an outcome that Start treats like a failure
// of the handler itself.
JobOutcome JobLoop::Dispatch(const JobRun& run) {
  int32_t job_type = context_.table[run.slot].JobType;
  TBrellRegIniFile store(context_.source, context_.JobGroupKey());
  // A file job without a source has nothing to work on: it fails unrun.
  if (IsFileJob(job_type) &&
      ReadValue(store, run.job_name, values::kSysSourceFileName, 0).empty()) {
    return JobOutcome::kFailed;
  }
  const JobHandler* handler = job_types_.Find(job_type);
  if (handler == nullptr) {
    context_.log.Log("Job type " + std::to_string(job_type) + " is not available in this build",
                     run.job_name);
    // The two outcomes match the running count. Start has counted the other types by now, and
    // kFailed leads to AfterHandler, which takes them off again. A program has not been counted
    // yet, and kLaunchFailed leaves the count alone.
    return job_type == 0 ? JobOutcome::kLaunchFailed : JobOutcome::kFailed;
  }
  // What the pass wrote so far (the job's start among it) is kept even if the
  // service is killed while the job runs, and no write lock is held meanwhile.
  CommitStoreWrites(context_.source);
  // File and FTP operations of other types write their lines into the run's
  // output file; a program's own output has that file to itself.
  int64_t run_id = context_.table[run.slot].RunId;
  std::function<std::string()> run_output;
  if (job_type != 0 && context_.runs != nullptr && run_id != 0) {
    // Holds the run by reference, so the function is valid only while Dispatch is running.
    run_output = [this, &run, run_id] { return context_.runs->OutputFile(run.job_name, run_id); };
  }
  context_.operation_log.StartRun(std::move(run_output));
  HandlerContext handler_context = context_.ForHandlers();
  JobOutcome outcome = (*handler)(handler_context, run);
  std::string written = context_.operation_log.EndRun();
  if (!written.empty()) context_.runs->NameOutput(run.job_name, run_id, written);
  return outcome;
}

// Ends a job whose handler finished inside the pass. The state becomes ended before the retry is
// decided, because RetryDecision puts it back to waiting, and in the opposite order the retry
// would be lost.
void JobLoop::AfterHandler(int slot, bool success, const PassInfo& pass) {
  TList& record = context_.table[slot];
  const std::string job = record.JobName;
  DecrementRunning();
  record.StartedThisMinute = true;
  record.State = kJobEnded;
  EndRun(record, std::nullopt, success ? "succeeded" : "failed");
  context_.log.Log(success ? "Job . process was successful" : "Job . process failed", job);
  // With a retry ahead, nothing below happens: no end values, notification, post-job actions or
  // hold.
  if (!success && RetryDecision(slot, pass.minute_pass)) return;
  WriteEndValues(job, success, context_.clock->Now());
  follow_up_.StatusRefresh(slot, job);
  // Must come before RetryNumber is cleared below: a success on a retry is told apart by that
  // number and is not notified. A final failure is, as RetryDecision has already cleared it.
  if (record.RetryNumber == 0) follow_up_.Notify(true, NotifyPhase::kRun, success, "", job);
  follow_up_.PostJobActions(slot, job, success);
  if (success) {
    record.RetryNumber = 0;
  } else {
    HoldTest(record);
  }
  DeletionStep(slot, success);
}

// Decides whether a running job has ended, by its process or by its termination rule, and if so
// does all the follow-up. A job that has not ended leaves with its counters changed and nothing
// more.
void JobLoop::CompletionCheck(int slot, const PassInfo& pass) {
  TList& record = context_.table[slot];
  const std::string job = record.JobName;
  const LocalDateTime& now = pass.now;
  bool debug_now = pass.minute_pass && context_.debug();
  if (pass.minute_pass) {
    if (context_.debug()) context_.log.Log("Debug:  job active test passed.", job);
    // Counted on minute passes, so the first minute may be a short one: a job started just before
    // such a pass reads 1 almost at once.
    ++record.RunMinutes;
  }
  TBrellRegIniFile store(context_.source, context_.JobGroupKey());
  ProcessStatus status = context_.launcher->QueryExit(record.ProcessHandle);
  bool alive = status.queried && status.still_active;
  int32_t job_complete = ReadValue(store, job, values::kJobComplete);
  bool ended = false;
  bool terminated = false;
  uint32_t exit_code = 0;
  // With the value 2 the exit of the process does not count, and the job ends by its termination
  // rule alone. Otherwise the rule matters while the process is active, and its exit ends the job.
  if ((alive && record.State != kJobRunningComplete) || job_complete == 2) {
    std::string idx = "Debug:  (idx " + std::to_string(slot) + "): ";
    // Fires at the limit and beyond it, so a termination that fails is tried again in the next
    // pass.
    auto by_duration = [&](int32_t limit, int32_t run) {
      if (debug_now) {
        context_.log.Log(idx + "checking term by duration: Dur: " + std::to_string(limit) +
                             " Run: " + std::to_string(run),
                         job);
      }
      return run >= limit;
    };
    bool fires = false;
    switch (record.TermType) {
      case 1:
      case 3:
        fires = by_duration(record.TermDuration, record.RunMinutes);
        break;
      case 2:
      case 4:
        if (debug_now) {
          context_.log.Log(idx + "checking term at time: " +
                               Clock3(record.TermHour, record.TermMinute, record.TermSecond) +
                               " Actual Time: " + Clock3(now.hour, now.minute, now.second),
                           job);
        }
        fires = now.hour >= record.TermHour && now.minute >= record.TermMinute &&
                now.second >= record.TermSecond;
        break;
      case 5:
        fires = true;
        // Type 5 fires at once and just one time, since the type is cleared here whether or not
        // the termination succeeds.
        record.TermType = 0;
        break;
      case 6:
      case 7:
        fires = by_duration(record.TermDurationSec, record.RunSeconds);
        break;
      default:
        break;
    }
    if (fires) {
      auto level = static_cast<uint32_t>(ReadValue(store, job, values::kTerminationLevel));
      bool leave_running = record.TermType == 3 || record.TermType == 4;
      // Types 3 and 4 end the job in the table but leave its process running, so Terminate is not
      // called for them.
      if (leave_running || context_.launcher->Terminate(record.ProcessHandle, level)) {
        ended = true;
        terminated = true;
        // The termination level stands in for the exit code, and the termination tests below judge
        // it like one.
        exit_code = level;
      } else {
        context_.log.Log("Job  scheduled termination failed.", job);
      }
    }
  } else {
    if (record.JobType == kCarriedOverJobType) {
      // An inactive record is passed over by Run from now on, so a carried-over job is not started
      // again.
      record.Active = false;
      if (context_.debug()) {
        context_.log.Log("Debug: previous day job completed, deleted from list..", job);
      }
    }
    // A process that cannot be queried counts as ended with code 0. This is also how a job goes
    // through here whose process was taken as complete at its start.
    exit_code = record.State == kJobRunningComplete || !status.queried ? 0 : status.exit_code;
    ended = true;
    if (context_.debug()) {
      context_.log.Log("Debug:  (idx " + std::to_string(slot) +
                           "): natural termination, reset job flag in 1 minute.",
                       job);
    }
  }
  if (!ended) {
    // Once a minute while the program runs, so that its output file is kept in bounds before the
    // run ends.
    if (pass.minute_pass && context_.runs != nullptr && record.RunId != 0 && record.JobType == 0) {
      context_.runs->TrimOutput(job, record.RunId);
    }
    return;
  }

  // The state, count and handle are settled before anything that may return early. A retry then
  // begins with no process attached.
  record.State = kJobEnded;
  DecrementRunning();
  context_.launcher->Release(record.ProcessHandle);
  record.ProcessHandle = 0;
  record.ProcessId = 0;
  record.StartedThisMinute = true;
  // The job is no longer tested as type 4 after its first end. As -1 is not 0 either, it does not
  // fall back to its fixed time.
  if (record.CustomTimeType == 4) record.CustomTimeType = -1;
  TerminationResult verdict;
  if (record.UseTermTest) verdict = follow_up_.TerminationTests(job, exit_code);
  // A run ended by its rule is recorded as "terminated" whatever the tests say. The verdict still
  // decides about the log line, retry, notification and hold.
  EndRun(record, exit_code, terminated ? "terminated" : (verdict.success ? "succeeded" : "failed"));
  if (context_.settings.log_job_ends) {
    context_.log.Log(verdict.success
                         ? "Job ended successfully, exit code: " + std::to_string(exit_code)
                         : "job failed, " + verdict.message,
                     job);
  }
  // Written for each attempt, before the retry is decided. AfterHandler, in contrast, writes them
  // only once no retry follows.
  WriteEndValues(job, verdict.success, context_.clock->Now());
  follow_up_.StatusRefresh(slot, job);
  if (verdict.success) {
    follow_up_.Notify(false, NotifyPhase::kRun, true, verdict.message, job);
    record.RetryNumber = 0;
  } else {
    // A failure is notified, and the post-job actions run, only after the last attempt.
    if (RetryDecision(slot, true)) return;
    follow_up_.Notify(false, NotifyPhase::kRun, false, verdict.message, job);
  }
  follow_up_.PostJobActions(slot, job, verdict.success);
  if (!verdict.success) HoldTest(record);
  DeletionStep(slot, verdict.success);
}

// Returns true when the job is waiting for another attempt, and the caller must then skip its
// remaining steps. On false the retry number is back at 0, which callers rely on when they decide
// about notifications.
bool JobLoop::RetryDecision(int slot, bool log_line) {
  TList& record = context_.table[slot];
  TBrellRegIniFile store(context_.source, context_.JobGroupKey());
  int32_t max_retries = ReadValue(store, record.JobName, values::kPostMaxRetries);
  // A maximum of 0 means no limit. With a maximum of 3 the number goes from 0 to 3, and the next
  // failure gives up, so the job runs four times in all.
  if (ReadValue(store, record.JobName, values::kPostRetry) &&
      (record.RetryNumber < max_retries || max_retries == 0)) {
    ++record.RetryNumber;
    if (log_line && context_.debug()) {
      context_.log.Log(
          "Debug:  starting retry attempt (" + std::to_string(record.RetryNumber) + ") logic",
          record.JobName);
    }
    // The delay counts from this failure, not from the start of the failed attempt.
    record.MinuteCounter = 0;
    record.SecondCounter = 0;
    record.State = kJobWaiting;
    follow_up_.StatusRefresh(slot, record.JobName);
    return true;
  }
  record.RetryNumber = 0;
  return false;
}

void JobLoop::WriteEndValues(const std::string& job_name, bool success, const LocalDateTime& now) {
  // A job removed or renamed while it ran keeps no key under the old name: its end values go
  // only into a key that is still there.
  TBrellRegIniFile store(context_.source, context_.JobGroupKey());
  store.UpdateText(job_name, values::kLastEndDate.name(), DateText(now));
  store.UpdateText(job_name, values::kLastEndTime.name(), TimeText(now));
  store.UpdateText(job_name, values::kLastStartStatus.name(), success ? "1" : "0");
}

// Comes last in both ways of ending a job, because it erases the key that the end values and the
// post-job steps still use.
void JobLoop::DeletionStep(int slot, bool success) {
  TList& record = context_.table[slot];
  TBrellRegIniFile group(context_.source, context_.JobGroupKey());
  if (!ReadValue(group, record.JobName, values::kDeleteJob)) return;
  TBrellRegIniFile root(context_.source, kRootKey);
  if (ReadValue(root, "Config", values::kOnlyDelSuccess) && !success) return;
  // The record stays in the table, marked inactive, so that slot numbers do not shift under the
  // loop that is running over them.
  record.Active = false;
  group.EraseKey(record.JobName);
  int index = DescriptorIndex(context_, record.JobName);
  if (index >= 0 && index <= 998) context_.descriptors.erase(context_.descriptors.begin() + index);
  if (context_.debug())
    context_.log.Log("Debug:  Job: " + record.JobName + " deleted.", record.JobName);
}

// Asks the gate, if there is one, whether this service may start the job for the given due time.
// An empty due time tells it that the start does not belong to the schedule.
bool JobLoop::GateAllows(int slot, const PassInfo& pass, StartReason reason) {
  if (!context_.start_gate) return true;
  TList& record = context_.table[slot];
  // A start request or a retry comes from this service's own state, not from
  // the schedule: another service cannot have started it, so it stands for no due time.
  bool scheduled = reason != StartReason::kStartRequest && reason != StartReason::kRetry;
  std::optional<int64_t> due;
  if (scheduled) due = DueMs(record, reason, pass.now);
  if (context_.start_gate(record.JobName, due)) return true;
  // A refused due time is treated as served. Without these resets the job would be due again in
  // the next pass of the same minute or of its run-late allowance.
  record.StartedThisMinute = true;
  record.RunLate = 0;
  record.LoadedAtMs = 0;
  return false;
}

// Gives the time the job should have started, not when it does: a job set for 10:45:20 and started
// late at 10:47:12 is due at 10:45:20. Custom times, requests and retries have no set time, so
// they take the current second: 10:45:01.250 gives 10:45:01.000.
int64_t JobLoop::DueMs(const TList& record, StartReason reason, const LocalDateTime& now) {
  if (reason == StartReason::kFixedTime || reason == StartReason::kRunLate) {
    return WallMilliseconds(DueMinute(now, record.Hour, record.Minute)) + record.Second * 1000;
  }
  return WallMilliseconds(now) - now.millisecond;
}

void JobLoop::EndRun(TList& record, std::optional<int64_t> exit_code, const std::string& result) {
  // An id of 0 means that no row is open. It is set to 0 again below, so a second call for the
  // same run changes nothing.
  if (context_.runs == nullptr || record.RunId == 0) return;
  context_.runs->Ended(record.JobName, record.RunId, WallMilliseconds(context_.clock->Now()),
                       exit_code, result, record.JobType == 0);
  record.RunId = 0;
}

// Records a fixed time that arrives while the job may not start. It repeats the time test of
// FixedTimeDue in its simple form, without served, skipped or late times.
void JobLoop::NoteDueWithoutStart(int slot, const PassInfo& pass, const char* reason) {
  const TList& record = context_.table[slot];
  const LocalDateTime& now = pass.now;
  // Only a fixed time is due on its own; a held or suspended job's custom
  // times and retries do not come round while it is.
  if (context_.runs == nullptr || !record.Active || record.State != kJobWaiting ||
      record.CustomTimeType != 0 || record.RetryNumber != 0 || record.Hour != now.hour ||
      record.Minute != now.minute || (record.Second != 0 && record.Second != now.second)) {
    return;
  }
  TBrellRegIniFile store(context_.source, context_.JobGroupKey());
  context_.runs->Missed(record.JobName,
                        StartTrigger(store, record, StartReason::kFixedTime, now, false),
                        DueMs(record, StartReason::kFixedTime, now), reason);
}

void JobLoop::KeptOut(int slot, const PassInfo& pass, StartReason reason, const char* why) {
  // Set before the early return, so that Run learns of it even when no runs are recorded.
  kept_out_now_ = true;
  if (context_.runs == nullptr) return;
  const TList& record = context_.table[slot];
  int64_t due = DueMs(record, reason, pass.now);
  // A fixed time keeps the same due value for its whole minute, so its passes share one entry. A
  // custom time gets a new value each second, and a later one replaces the entry.
  auto it = kept_out_.find(record.JobName);
  // A job kept out of a due time it was kept out of before keeps its first reason.
  if (it != kept_out_.end() && it->second.due_ms == due) return;
  // Closes the older due time as missed first. This erases the entry and invalidates the iterator,
  // so the new one is stored by name.
  if (it != kept_out_.end()) MissedWhenKeptOut(record.JobName);
  TBrellRegIniFile store(context_.source, context_.JobGroupKey());
  kept_out_[record.JobName] =
      KeptOutDue{StartTrigger(store, record, reason, pass.now, false), due, why};
}

void JobLoop::MissedWhenKeptOut(const std::string& job) {
  auto it = kept_out_.find(job);
  if (it == kept_out_.end()) return;
  if (context_.runs != nullptr) {
    context_.runs->Missed(job, it->second.trigger, it->second.due_ms, it->second.reason);
  }
  kept_out_.erase(it);
}

void JobLoop::HoldTest(TList& record) {
  // Any Hold other than 0 makes Run skip the job from the next pass on.
  if (follow_up_.HoldTest(record.JobName)) record.Hold = 2;
}

void JobLoop::DecrementRunning() {
  // Stops at 0, since a negative count would let more jobs run than the limit allows: at -1, a
  // limit of 2 would admit three.
  if (context_.running_count > 0) --context_.running_count;
}

}  // namespace vx
