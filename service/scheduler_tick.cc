/*
 * Turns each timer tick into scheduling work by comparing the sampled clock with the last second
 * and minute kept from earlier passes. Pass drives everything: a change signal or the start-up
 * delay can end it early, second work comes before the busy check and minute work after it, and
 * the job loop gets the outcome in a PassInfo. The suspension and refresh limits are read from the
 * store when they are needed, while switches such as auto_refresh come from the context's
 * settings. Reset has to run before the first Pass, or the start-up delay stays off.
 */
#include "service/scheduler_tick.h"

#include <optional>
#include <utility>

#include "followup/job_list_files.h"
#include "followup/job_status_file.h"
#include "followup/start_request.h"
#include "platform/tick_timer.h"
#include "runtime/idle_time.h"
#include "service/change_signal.h"
#include "store/brell_reg_ini_file.h"
#include "store/store_source.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr char kConfig[] = "Config";
// A last second or minute no clock shows: the next pass counts as a change.
constexpr int kUnseen = 61;

}  // namespace

SchedulerTick::SchedulerTick(ServiceContext& context, StartOfDay& start_of_day, JobLoop job_loop,
                             std::function<void()> poll_outside_control)
    : context_(context),
      start_of_day_(start_of_day),
      job_loop_(std::move(job_loop)),
      poll_outside_control_(std::move(poll_outside_control)) {}

void SchedulerTick::Reset() {
  startup_delay_on_ = context_.settings.startup_delay;
  // With a delay of 1 the counter starts at 2. A start at 10:05:30 takes it to 1 in the first
  // counted pass, because last_minute_ begins at 0, and to 0 at 10:06:00. A delay of 0 still waits
  // for one minute change.
  startup_delay_counter_ = context_.settings.startup_delay_min + 1;
}

void SchedulerTick::Pass() {
  ClockWatch::Pass clock = clock_watch_.Observe(context_.clock->Read());
  const LocalDateTime& now = clock.reading.local;
  // Comes ahead of every early return, so the last second and minute are already on the new clock
  // however the pass ends.
  if (clock.changed) ClockChanged(clock);
  // Ending here leaves the second and minute work, and the skipped times, for a later pass.
  if (CheckChangeSignal(context_)) return;
  if (!CountStartupDelay(now)) {
    // Nothing starts during the delay, skipped times included.
    clock_watch_.ClearSkipped();
    return;
  }
  // Worked out before SecondPass stores the new second, because the retry waits and the job loop
  // below still need the answer.
  bool second_pass = now.second != last_second_;
  if (second_pass) SecondPass(now);
  // Leaving here does not touch last_minute_ or the skipped times, so the pass that finds the flag
  // free still sees both.
  if (context_.busy) return;
  BusyGuard busy(context_.busy);
  bool minute_pass = now.minute != last_minute_;
  if (minute_pass) MinutePass(now);
  CountRetryWaits(second_pass, minute_pass);
  // Filled before ClearSkipped, so this pass hands the skipped times on and the next one does not
  // offer them again.
  ClockJumps jumps{clock.served, clock_watch_.skipped(), start_of_day_.list_day(), false};
  clock_watch_.ClearSkipped();
  bool runs_jobs = !jobs_suspended_ && context_.table.count() > 0;
  // A date already served is not served again while the clock repeats it.
  if (!clock.behind && start_of_day_.IsNewDay(now)) {
    // The old day's list takes its skipped times before the new list is built.
    if (runs_jobs && !jumps.skipped.empty()) {
      // Both pass flags are false in this extra call. The regular call below carries the real
      // ones, so one tick is not counted twice by the loop.
      ClockJumps old_day = jumps;
      old_day.skipped_only = true;
      job_loop_(PassInfo{now, now.DayNumber(), false, false, service_minutes_, old_day});
    }
    start_of_day_.Run(StartOfDayMode::kTick);
    jumps.list_day = start_of_day_.list_day();
  }
  // Counted afresh, since the start of day may have changed the table. Unlike the old day's call,
  // the one below is also made during a suspension.
  if (context_.table.count() == 0) return;
  job_loop_(PassInfo{now, now.DayNumber(), second_pass, minute_pass, service_minutes_, jumps,
                     jobs_suspended_});
}

void SchedulerTick::ClockChanged(const ClockWatch::Pass& clock) {
  context_.log.Log(ClockChangedText(clock), "");
  // If the old clock would still show the last value, the new clock's value is stored and nothing
  // counts. With last minute 5, a continued time of 10:05 and a new time of 14:20, last_minute_
  // becomes 20; had the continued time been 10:06, it becomes 61 and minute 20 counts as a change.
  last_second_ = clock.continued.second != last_second_ ? kUnseen : clock.reading.local.second;
  last_minute_ = clock.continued.minute != last_minute_ ? kUnseen : clock.reading.local.minute;
}

bool SchedulerTick::CountStartupDelay(const LocalDateTime& now) {
  if (!startup_delay_on_ || startup_delay_counter_ < 1) return true;
  if (now.second != last_second_) last_second_ = now.second;
  if (now.minute != last_minute_) {
    --startup_delay_counter_;
    if (context_.debug()) {
      context_.log.Log("Debug:  Startup delay in progress. min remaining: " +
                           std::to_string(startup_delay_counter_),
                       "");
    }
    // Without this the counter would drop in every pass of the same minute instead of once per
    // change.
    last_minute_ = now.minute;
  }
  if (startup_delay_counter_ >= 1) return false;
  if (context_.debug()) {
    context_.log.Log("Debug:  Startup delay complete, starting job count: " +
                         std::to_string(context_.table.count()),
                     "");
  }
  startup_delay_on_ = false;
  // This pass then counts as a second pass and a minute pass.
  last_second_ = kUnseen;
  last_minute_ = kUnseen;
  return true;
}

void SchedulerTick::SecondPass(const LocalDateTime& now) {
  last_second_ = now.second;
  for (int slot = 0; slot < context_.table.count(); ++slot) {
    TList& record = context_.table[slot];
    if (record.State == kJobRunning || record.State == kJobRunningComplete) {
      ++record.RunSeconds;
    } else if (record.State == kJobEnded) {
      if (context_.debug()) {
        context_.log.Log("Debug:  (idx " + std::to_string(slot) +
                             "): resetting job complete flag, job waiting..",
                         record.JobName);
      }
      // An ended job keeps that state until the first new second afterwards. The status is
      // refreshed only once the record waits again with its run time at zero.
      record.State = kJobWaiting;
      record.RunMinutes = 0;
      record.RunSeconds = 0;
      RefreshJobStatus(context_, slot, record.JobName);
    }
    // Outside the state test above, so the counter advances whether the job runs or waits.
    if (record.CustomTimeType == 6) ++record.SecondCounter;
  }
  // This and the run-now value are served before Pass looks at the busy flag, so both still work
  // while a job handler runs.
  poll_outside_control_();
  ServeRunNowValue();
}

void SchedulerTick::ServeRunNowValue() {
  TBrellRegIniFile store(context_.source, kRootKey);
  std::string name = ReadValue(store, kConfig, values::kRunJobNow);
  if (name.empty()) return;
  if (!StartRequest(context_, name, StartKind::kChainedDelay)) {
    context_.log.Log("desktop\\command line failed to invoke job: " + name, "");
  } else if (context_.settings.log_job_starts) {
    context_.log.Log("desktop\\command line invoked job: " + name + " ok.", "");
  }
  // Cleared after a refusal too, so a name that cannot be started is tried once and not every
  // second.
  WriteValue(store, kConfig, values::kRunJobNow, "");
}

void SchedulerTick::MinutePass(const LocalDateTime& now) {
  if (context_.debug()) {
    context_.log.Log(
        "Debug:  Minute Rollover marker. Min Since Startup: " + std::to_string(service_minutes_) +
            " Idle: " + std::to_string(IdleMinutes(context_.idle_reference, now)),
        "");
  }
  last_minute_ = now.minute;
  // Done ahead of the job loop, which therefore sees a suspension that begins or ends in this very
  // pass.
  AutoSuspension(now);
  ++service_minutes_;
  for (int slot = 0; slot < context_.table.count(); ++slot) {
    TList& record = context_.table[slot];
    record.StartedThisMinute = false;
    if (record.CustomTimeType == 3) {
      ++record.MinuteCounter;
      if (context_.debug()) {
        context_.log.Log("Debug:  (idx " + std::to_string(slot) +
                             "): increment wait mins, now: " + std::to_string(record.MinuteCounter),
                         record.JobName);
      }
    }
  }
  Refreshes();
}

void SchedulerTick::AutoSuspension(const LocalDateTime& now) {
  TBrellRegIniFile store(context_.source, kRootKey);
  if (!ReadValue(store, kConfig, values::kSuspActive)) return;
  // A running suspension is counted before any start is considered. Begun at 22:00 with a duration
  // of 60, it counts 1 at 22:01 and ends at 23:00.
  if (suspension_in_effect_) {
    ++suspension_minutes_;
    if (suspension_minutes_ >= ReadValue(store, kConfig, values::kSuspDur)) {
      suspension_in_effect_ = false;
      set_jobs_suspended(false);
      if (context_.debug()) context_.log.Log("Debug:  Auto Suspension of all jobs finished.", "");
    }
    return;
  }
  std::string days = ReadValue(store, kConfig, values::kSuspDays);
  // One-based, with Sunday first: on a Monday weekday is 2, so "0111110" is tested at index 1. The
  // length test keeps a short string from being read past its end.
  int weekday = now.DayOfWeek() + 1;
  if (static_cast<int>(days.size()) < weekday || days[weekday - 1] != '1') return;
  if (ReadValue(store, kConfig, values::kSuspHour) != now.hour ||
      ReadValue(store, kConfig, values::kSuspMin) != now.minute) {
    return;
  }
  suspension_minutes_ = 0;
  suspension_in_effect_ = true;
  set_jobs_suspended(true);
  if (context_.debug()) context_.log.Log("Debug:  Auto Suspension of all jobs started.", "");
}

void SchedulerTick::set_jobs_suspended(bool suspended) {
  // The store is written only when the flag really changes.
  if (suspended == jobs_suspended_) return;
  jobs_suspended_ = suspended;
  TBrellRegIniFile store(context_.source, kRootKey);
  WriteValue(store, kNtService, values::kJobsSuspended, suspended);
}

void SchedulerTick::Refreshes() {
  TBrellRegIniFile store(context_.source, kRootKey);
  // The counter moves only while the refresh is enabled, and it must exceed the limit: 15
  // refreshes at the 16th minute pass, 0 at every one.
  if (context_.settings.auto_refresh &&
      ++registry_refresh_minutes_ > ReadValue(store, kConfig, values::kAutoRefreshMins)) {
    if (context_.debug()) {
      context_.log.Log(
          "Debug:  Registry AutoRefresh procedure starting, kicking off registry re-read of job "
          "list",
          "");
    }
    start_of_day_.ForgetDay();
    start_of_day_.Run(StartOfDayMode::kRegistryRefresh);
    registry_refresh_minutes_ = 0;
    if (ReadValue(store, kConfig, values::kStart1stJobAfterRefresh)) {
      StartFirstDemandJob(" will be started from Registry AutoRefresh Procedure.");
    }
  }
  // Independent of the registry refresh above; both can fall due in one minute pass, and each then
  // runs its own start of day.
  if (context_.settings.auto_file_refresh &&
      ++file_refresh_minutes_ > ReadValue(store, kConfig, values::kAutoFileRefreshMins)) {
    if (context_.debug()) {
      context_.log.Log(
          "Debug:  File AutoRefresh procedure starting, kicking off read of job files.", "");
    }
    FileRefresh(context_);
    start_of_day_.ForgetDay();
    file_refresh_minutes_ = 0;
    start_of_day_.Run(StartOfDayMode::kFileRefresh);
    if (ReadValue(store, kConfig, values::kStart1stJobAfterFileRefresh)) {
      StartFirstDemandJob(" will be started from File AutoRefresh Procedure.");
    }
  }
}

void SchedulerTick::StartFirstDemandJob(const std::string& reason) {
  if (context_.debug()) context_.log.Log("Debug:  Attempt to find 1st Demand job to kick off", "");
  for (const std::string& descriptor : context_.descriptors) {
    // A demand job's descriptor begins with '5' and holds the name from its fifth character on.
    // The size test keeps substr(4) within the string.
    if (descriptor.empty() || descriptor[0] != '5' || descriptor.size() < 4) continue;
    std::string name = descriptor.substr(4);
    if (StartRequest(context_, name, StartKind::kChainedDelay)) {
      if (context_.debug()) context_.log.Log("Debug:  " + name + reason, "");
      return;
    }
    if (context_.debug())
      context_.log.Log("Debug:  " + name + ": unable to kickoff this job...", "");
  }
}

void SchedulerTick::CountRetryWaits(bool second_pass, bool minute_pass) {
  if (!second_pass && !minute_pass) return;
  // Only a pending retry can count, so the store is opened and the job's key
  // read only then.
  std::optional<TBrellRegIniFile> store;
  for (int slot = 0; slot < context_.table.count(); ++slot) {
    TList& record = context_.table[slot];
    if (record.State != kJobWaiting || record.RetryNumber < 1) continue;
    if (!store) store.emplace(context_.source, context_.JobGroupKey());
    if (!ReadValue(*store, record.JobName, values::kPostRetry)) continue;
    bool in_seconds = ReadValue(*store, record.JobName, values::kPostDelayMinSec) == 1;
    // MinuteCounter holds the wait in either unit. When a second and a minute change together, the
    // job still gains one, because only its own unit is looked at.
    if (in_seconds ? second_pass : minute_pass) ++record.MinuteCounter;
  }
}

}  // namespace vx
