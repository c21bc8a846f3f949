#include "service/mainform.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "followup/job_list_files.h"
#include "followup/job_status_file.h"
#include "followup/outside_control.h"
#include "followup/webhook_notification.h"
#include "logs/date_text.h"
#include "platform/process_identity.h"
#include "platform/tick_timer.h"
#include "store/brell_reg_ini_file.h"
#include "store/config_source.h"
#include "store/store_pass.h"
#include "store/store_source.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr int kDefaultTimerIntervalMs = 1000;
// A long timer interval stretches the watchdog to this many intervals, so
// that passes that come as rarely as configured are never taken for a freeze.
constexpr int64_t kWatchdogIntervals = 3;
// How long a stop lets queued webhook notifications go out.
constexpr int kWebhookStopGraceMs = 5000;

// A group name comes from the store: it must not add lines to a message.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return text;
}

}  // namespace

TMainform::TMainform(std::string home, Clock* clock, HiveSet* hives, ProcessLauncher* launcher,
                     JobFollowUp* follow_up, const JobTypeTable* job_types)
    : hives_(hives),
      context_(clock, std::move(home), launcher),
      own_follow_up_(context_),
      job_loop_(context_, follow_up != nullptr ? *follow_up : own_follow_up_, job_types),
      start_of_day_(context_),
      tick_(
          context_, start_of_day_, [this](const PassInfo& pass) { job_loop_.Run(pass); },
          [this] { PollOutsideControl(context_, control_); }) {
  control_.suspend_jobs = [this](bool suspended) { tick_.set_jobs_suspended(suspended); };
  control_.reload_settings = [this] { ReadSettings(); };
  control_.import_job_list = [this](const std::string& path) {
    TBrellRegIniFile store(context_.source, kRootKey);
    return ImportJobListFile(context_, path,
                             ReadValue(store, "Config", values::kFileRefreshReplace));
  };
}

void TMainform::Start() {
  context_.UseSource(ChooseStoreSource(context_.home, hives_));
  // The start is one pass over the store: its writes are synced once, at its end.
  StorePass store_pass(context_.source);
  timer_enabled_ = true;
  context_.SetJobGroup("Default");
  ReadSettings();
  tick_.Reset();
  if (context_.debug()) {
    context_.log.Log("Debug:  Service Startup v4.11 4/04/02", "");
    context_.log.Log("Debug:  Config info read from: " + DescribeStoreSource(context_.source), "");
  }
  if (leadership_ != nullptr) {
    leadership_->SetGroup(context_.job_group, timer_interval_ms_);
    context_.start_gate = [this](const std::string& job, std::optional<int64_t> due_ms) {
      return leadership_->MayStart(job, due_ms, WallMilliseconds(context_.clock->Now()));
    };
    standby_ = true;
    context_.log.Log("Service is a standby of job group " + OneLine(context_.job_group) +
                         " on host " + OneLine(leadership_->host()),
                     "");
  } else {
    Lead();
  }
  watchdog_usec_sent_ = notifier_.watchdog_usec();
  ReportToServiceManager("READY=1");
}

void TMainform::Lead() {
  try {
    // A job list file left for a fresh installation is in the store before
    // the first list is built.
    StartupImport(context_);
    start_of_day_.Run(StartOfDayMode::kServiceStart);
  } catch (const ERegistryException& error) {
    context_.log.Log(error.what(), "");
  }
  WriteServiceStatus(true);
}

bool TMainform::LeadsThisPass() {
  ClockReading reading = context_.clock->Read();
  int64_t wall_ms = WallMilliseconds(reading.local);
  std::string group = OneLine(context_.job_group);
  std::string host = OneLine(leadership_->host());
  if (!standby_) {
    if (leadership_->StillLeading(wall_ms)) return true;
    standby_ = true;
    context_.log.Log("Stepped down as the active service of job group " + group + " on host " +
                         host + ", epoch " + std::to_string(leadership_->takeover().epoch) + ": " +
                         OneLine(leadership_->last_error()) + "; starting nothing more",
                     "");
    return false;
  }
  if (!leadership_->TryTakeOver(reading.monotonic_ms, wall_ms)) return false;
  const Takeover& taken = leadership_->takeover();
  context_.log.Log("Took over job group " + group + " on host " + host + ", epoch " +
                       std::to_string(taken.epoch) +
                       (taken.previous_alive_ms
                            ? " (last pass of host " + OneLine(taken.previous_host) + " at " +
                                  DateTimeText(FromWallMilliseconds(*taken.previous_alive_ms)) + ")"
                            : ""),
                   "");
  standby_ = false;
  if (on_takeover_) on_takeover_(taken);
  // Today's list is built from the group's jobs as the store holds them now,
  // not as this service last saw them.
  Lead();
  return true;
}

void TMainform::StandbyPass() {
  context_.launcher->ReapDetached();
  ClockReading reading = context_.clock->Read();
  const LocalDateTime& now = reading.local;
  try {
    if (context_.running_count > 0) {
      bool minute_pass = now.minute != standby_minute_;
      job_loop_.WatchRunning(PassInfo{now, now.DayNumber(), true, minute_pass, 0, ClockJumps{}});
    }
    standby_minute_ = now.minute;
    if (leadership_->NoLeaderTakesCommands(MailboxCommandWaits(context_), reading.monotonic_ms)) {
      AnswerAsStandby(context_);
    }
  } catch (const ERegistryException& error) {
    context_.log.Log(error.what(), "");
  }
}

void TMainform::Stop() {
  notifier_.Notify("STOPPING=1");
  StorePass store_pass(context_.source);
  timer_enabled_ = false;
  if (context_.runs != nullptr) context_.runs->Stopped(WallMilliseconds(context_.clock->Now()));
  // Notifications of the last runs get a few seconds to go out; a stop never waits longer.
  context_.webhooks.Stop(std::chrono::milliseconds(kWebhookStopGraceMs));
  LogWebhookReports(context_);
  // The status values are the group's; a standby leaves them to its leader.
  if (!standby_) WriteServiceStatus(false);
}

void TMainform::Tick() {
  StorePass store_pass(context_.source);
  if (leadership_ != nullptr && !LeadsThisPass()) {
    StandbyPass();
  } else {
    context_.launcher->ReapDetached();
    try {
      tick_.Pass();
    } catch (const ERegistryException& error) {
      // The pass's guards have released the busy flag; the service keeps scheduling.
      context_.log.Log(error.what(), "");
    }
  }
  // What each service of the group does, for vxctl, the console and /metrics;
  // after the pass, so that no start waits for it.
  if (leadership_ != nullptr) leadership_->Announce(context_.clock->Read().monotonic_ms);
  if (context_.runs != nullptr) context_.runs->Pass(WallMilliseconds(context_.clock->Now()));
  LogWebhookReports(context_);
  ReportToServiceManager(notifier_.watchdog_usec() > 0 ? "WATCHDOG=1" : "");
}

std::string TMainform::StatusLine() const {
  int jobs = context_.table.count();
  std::string line = "Job group " + OneLine(context_.job_group) + ": " +
                     (jobs == 0   ? "no jobs today"
                      : jobs == 1 ? "1 job today"
                                  : std::to_string(jobs) + " jobs today");
  if (tick_.jobs_suspended()) line += "; all jobs suspended";
  return line;
}

void TMainform::ReportToServiceManager(std::string lines) {
  if (!notifier_.enabled()) return;
  auto add = [&lines](const std::string& line) { lines += (lines.empty() ? "" : "\n") + line; };
  std::string status = StatusLine();
  if (status != status_sent_) {
    add("STATUS=" + status);
    status_sent_ = status;
  }
  if (notifier_.watchdog_usec() > 0) {
    int64_t watchdog_usec = std::max(notifier_.watchdog_usec(),
                                     kWatchdogIntervals * timer_interval_ms_ * int64_t{1000});
    if (watchdog_usec != watchdog_usec_sent_) {
      add("WATCHDOG_USEC=" + std::to_string(watchdog_usec));
      watchdog_usec_sent_ = watchdog_usec;
    }
  }
  if (!lines.empty()) notifier_.Notify(lines);
}

void TMainform::SetPump(std::function<void()> run_due_tick) {
  context_.pump = [this, run_due_tick = std::move(run_due_tick)] {
    CommitStoreWrites(context_.source);
    run_due_tick();
  };
}

void TMainform::ReadSettings() {
  TBrellRegIniFile store(context_.source, kRootKey);
  // Settings are read before the log writer knows its path; a wrong value type
  // is reported once the rest is known.
  std::vector<std::string> errors;
  context_.settings =
      ReadGlobalSettings(store, [&](const std::string& error) { errors.push_back(error); });
  context_.SetJobGroup(context_.settings.job_group);
  // A zero interval would stop the timer for good, and a negative one is no
  // interval at all; both fall back to the default second.
  timer_interval_ms_ = context_.settings.timer_interval_ms > 0 ? context_.settings.timer_interval_ms
                                                               : kDefaultTimerIntervalMs;
  context_.log.SetStartSettings(context_.settings.log_file, context_.settings.log_debug_info);
  if (context_.runs != nullptr) context_.runs->ReadSettings(store);
  for (const std::string& error : errors) context_.log.Log(error, "");
}

void TMainform::WriteServiceStatus(bool active) {
  TBrellRegIniFile store(context_.source, kRootKey);
  std::string now = DateTimeText(context_.clock->Now());
  WriteValue(store, kNtService, values::kServiceActive, active);
  // A killed service leaves bServiceActive behind; its process identity lets
  // a reader see whether it still lives.
  WriteValue(store, kNtService, values::kServiceProcess, active ? OwnProcessIdentity() : "");
  // A suspension never outlives the service run.
  WriteValue(store, kNtService, values::kJobsSuspended, false);
  if (active) {
    WriteValue(store, kNtService, values::kLastStart, now);
    WriteValue(store, kNtService, values::kLastEnd, "still active");
  } else {
    WriteValue(store, kNtService, values::kLastEnd, now);
  }
  WriteJobStatusFileAtStartOrStop(context_);
}

}  // namespace vx
