#include "service/mainform.h"

#include <utility>

#include "service/brell_reg_ini_file.h"
#include "service/config_source.h"
#include "service/date_text.h"

namespace vx {
namespace {

constexpr char kNtService[] = "NT Service";
constexpr int kDefaultTimerIntervalMs = 1000;

}  // namespace

TMainform::TMainform(std::string home, Clock* clock, HiveSet* hives)
    : home_(std::move(home)), clock_(clock), hives_(hives), log_(source_, clock, home_) {}

void TMainform::Start() {
  source_ = ChooseStoreSource(home_, hives_);
  log_ = LogWriter(source_, clock_, home_);
  timer_enabled_ = true;
  job_group_ = "Default";
  job_group_key_suffix_ = "\\TimedJobs";
  ReadSettings();
  if (settings_.log_debug_info) {
    log_.Log("Debug:  Service Startup v4.11 4/04/02", "");
    log_.Log("Debug:  Config info read from: " + DescribeStoreSource(source_), "");
  }
  WriteServiceStatus(true);
}

void TMainform::Stop() {
  timer_enabled_ = false;
  WriteServiceStatus(false);
}

void TMainform::Tick() {}

void TMainform::ReadSettings() {
  TBrellRegIniFile store(source_, kRootKey);
  // Settings are read before the log writer knows its path; a wrong value type
  // is reported once the rest is known.
  std::vector<std::string> errors;
  settings_ = ReadGlobalSettings(store, [&](const std::string& error) { errors.push_back(error); });
  SetJobGroup(settings_.job_group);
  // A zero interval would stop the timer for good, and a negative one is no
  // interval at all; both fall back to the default second.
  timer_interval_ms_ =
      settings_.timer_interval_ms > 0 ? settings_.timer_interval_ms : kDefaultTimerIntervalMs;
  log_.SetStartSettings(settings_.log_file, settings_.log_debug_info);
  for (const std::string& error : errors) log_.Log(error, "");
}

void TMainform::SetJobGroup(const std::string& name) {
  job_group_ = name;
  job_group_key_suffix_ = name == "Default" ? "\\TimedJobs" : "\\" + name;
}

void TMainform::WriteServiceStatus(bool active) {
  TBrellRegIniFile store(source_, kRootKey);
  std::string now = DateTimeText(clock_->Now());
  store.WriteFlag(kNtService, "bServiceActive", active);
  if (active) {
    store.WriteText(kNtService, "sLastStart", now);
    store.WriteText(kNtService, "sLastEnd", "still active");
  } else {
    store.WriteText(kNtService, "sLastEnd", now);
  }
}

}  // namespace vx
