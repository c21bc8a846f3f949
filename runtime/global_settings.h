#ifndef VANTORIX_RUNTIME_GLOBAL_SETTINGS_H_
#define VANTORIX_RUNTIME_GLOBAL_SETTINGS_H_

#include <cstdint>
#include <functional>
#include <string>

#include "logs/log_paths.h"
#include "store/brell_reg_ini_file.h"

namespace vx {

// The settings of the Config section that are read at start (and again when an
// outside program asks for a re-read) and kept for the run.
struct GlobalSettings {
  std::string job_group = "Default";
  int32_t timer_interval_ms = 1000;
  std::string log_file = kDefaultJobLog;
  bool log_job_starts = true;
  bool log_job_ends = true;
  bool log_job_prestarts = false;
  bool log_emails = false;
  bool use_recycle_bin = true;
  bool log_debug_info = false;
  bool auto_refresh = false;
  bool auto_file_refresh = false;
  bool startup_delay = false;
  int32_t startup_delay_min = 1;
  int32_t max_concurrent = 0;
};

// Reads the settings in their documented order. A value stored with a non-text
// registry type keeps its default, and its ERegistryException message is handed
// to `on_error` so that the start can log it instead of failing.
GlobalSettings ReadGlobalSettings(TBrellRegIniFile& store,
                                  const std::function<void(const std::string&)>& on_error);

}  // namespace vx

#endif  // VANTORIX_RUNTIME_GLOBAL_SETTINGS_H_
