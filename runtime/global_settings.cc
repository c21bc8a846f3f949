#include "runtime/global_settings.h"

namespace vx {
namespace {

constexpr char kConfig[] = "Config";

// Reads one setting, keeping `value` as it is when the stored type is wrong.
class SettingReader {
 public:
  SettingReader(TBrellRegIniFile& store, const std::function<void(const std::string&)>& on_error)
      : store_(store), on_error_(on_error) {}

  void Text(const char* name, std::string& value) {
    Guard([&] { value = store_.ReadText(kConfig, name, value); });
  }
  void Number(const char* name, int32_t& value) {
    Guard([&] { value = store_.ReadNumber(kConfig, name, value); });
  }
  void Flag(const char* name, bool& value) {
    Guard([&] { value = store_.ReadFlag(kConfig, name, value); });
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
  int32_t startup_group = 0;
  read.Number("iStartupGroup", startup_group);
  if (startup_group == 1) {
    std::string last_group;
    read.Text("sLastGroup", last_group);
    if (!last_group.empty()) settings.job_group = last_group;
  }
  read.Number("iTimerInterval", settings.timer_interval_ms);
  read.Text("sLogFile", settings.log_file);
  read.Flag("bLogJobStarts", settings.log_job_starts);
  read.Flag("bLogJobEnds", settings.log_job_ends);
  read.Flag("bLogJobPrestarts", settings.log_job_prestarts);
  read.Flag("bLogEmails", settings.log_emails);
  read.Flag("bUseRecycleBin", settings.use_recycle_bin);
  read.Flag("bLogDebugInfo", settings.log_debug_info);
  read.Flag("bAutoRefresh", settings.auto_refresh);
  read.Flag("bAutoFileRefresh", settings.auto_file_refresh);
  read.Flag("bStartupDelay", settings.startup_delay);
  read.Number("iStartupDelayMin", settings.startup_delay_min);
  read.Number("iMaxConcurrent", settings.max_concurrent);
  return settings;
}

}  // namespace vx
