/*
 * Fills a settings struct that already holds the catalogue defaults by reading the Config section
 * one value at a time. The reads go through one small function object that turns a registry
 * exception into a call of the error callback, so a badly stored value costs only itself and the
 * reads after it still run.
 */
#include "runtime/global_settings.h"

#include "store/value_read.h"

namespace vx {
namespace {

constexpr char kConfig[] = "Config";

// Reads one setting, keeping `value` as it is when the stored type is wrong.
class SettingReader {
 public:
  SettingReader(TBrellRegIniFile& store, const std::function<void(const std::string&)>& on_error)
      : store_(store), on_error_(on_error) {}

  template <typename Handle, typename Value>
  void operator()(Handle handle, Value& value) {
    // The assignment runs only after the read has returned, so a throw leaves the default in
    // place.
    Guard([&] { value = ReadValue(store_, kConfig, handle); });
  }

 private:
  template <typename Read>
  void Guard(Read read) {
    try {
      read();
    } catch (const ERegistryException& error) {
      on_error_(error.what());
    }
  }

  TBrellRegIniFile& store_;
  const std::function<void(const std::string&)>& on_error_;
};

}  // namespace

GlobalSettings ReadGlobalSettings(TBrellRegIniFile& store,
                                  const std::function<void(const std::string&)>& on_error) {
  GlobalSettings settings;
  SettingReader read(store, on_error);
  // Startup group 1 takes up the stored last group; with another number, or an empty last group,
  // the struct's initial "Default" stays.
  int32_t startup_group = DefaultOf(values::kStartupGroup);
  read(values::kStartupGroup, startup_group);
  if (startup_group == 1) {
    std::string last_group;
    read(values::kLastGroup, last_group);
    if (!last_group.empty()) settings.job_group = last_group;
  }
  read(values::kTimerInterval, settings.timer_interval_ms);
  read(values::kLogFile, settings.log_file);
  read(values::kLogJobStarts, settings.log_job_starts);
  read(values::kLogJobEnds, settings.log_job_ends);
  read(values::kLogJobPrestarts, settings.log_job_prestarts);
  read(values::kLogEmails, settings.log_emails);
  read(values::kUseRecycleBin, settings.use_recycle_bin);
  read(values::kLogDebugInfo, settings.log_debug_info);
  read(values::kAutoRefresh, settings.auto_refresh);
  read(values::kAutoFileRefresh, settings.auto_file_refresh);
  read(values::kStartupDelay, settings.startup_delay);
  read(values::kStartupDelayMin, settings.startup_delay_min);
  read(values::kMaxConcurrent, settings.max_concurrent);
  return settings;
}

}  // namespace vx
