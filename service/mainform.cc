#include "service/mainform.h"

#include <utility>

#include "followup/job_list_files.h"
#include "followup/job_status_file.h"
#include "followup/outside_control.h"
#include "logs/date_text.h"
#include "store/brell_reg_ini_file.h"
#include "store/config_source.h"
#include "store/store_pass.h"
#include "store/store_source.h"

namespace vx {
namespace {

constexpr int kDefaultTimerIntervalMs = 1000;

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
                             store.ReadFlag("Config", "bFileRefreshReplace", false));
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

void TMainform::Stop() {
  StorePass store_pass(context_.source);
  timer_enabled_ = false;
  WriteServiceStatus(false);
}

void TMainform::Tick() {
  StorePass store_pass(context_.source);
  context_.launcher->ReapDetached();
  try {
    tick_.Pass();
  } catch (const ERegistryException& error) {
    // The pass's guards have released the busy flag; the service keeps scheduling.
    context_.log.Log(error.what(), "");
  }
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
  for (const std::string& error : errors) context_.log.Log(error, "");
}

void TMainform::WriteServiceStatus(bool active) {
  TBrellRegIniFile store(context_.source, kRootKey);
  std::string now = DateTimeText(context_.clock->Now());
  store.WriteFlag(kNtService, "bServiceActive", active);
  // A suspension never outlives the service run.
  store.WriteFlag(kNtService, "bJobsSuspended", false);
  if (active) {
    store.WriteText(kNtService, "sLastStart", now);
    store.WriteText(kNtService, "sLastEnd", "still active");
  } else {
    store.WriteText(kNtService, "sLastEnd", now);
  }
  WriteJobStatusFileAtStartOrStop(context_);
}

}  // namespace vx
