#ifndef VANTORIX_RUNTIME_GLOBAL_SETTINGS_H_
#define VANTORIX_RUNTIME_GLOBAL_SETTINGS_H_

#include <cstdint>
#include <functional>
#include <string>

#include "store/brell_reg_ini_file.h"
#include "store/values.h"

namespace vx {

// The settings of the Config section that are read at start (and again when an
// outside program asks for a re-read) and kept for the run; each starts as its
// catalogue default.
struct GlobalSettings {
  std::string job_group = "Default";
  int32_t timer_interval_ms = DefaultOf(values::kTimerInterval);
  std::string log_file = std::string(DefaultOf(values::kLogFile));
  bool log_job_starts = DefaultOf(values::kLogJobStarts);
  bool log_job_ends = DefaultOf(values::kLogJobEnds);
  bool log_job_prestarts = DefaultOf(values::kLogJobPrestarts);
  bool log_emails = DefaultOf(values::kLogEmails);
  bool use_recycle_bin = DefaultOf(values::kUseRecycleBin);
  bool log_debug_info = DefaultOf(values::kLogDebugInfo);
  bool auto_refresh = DefaultOf(values::kAutoRefresh);
  bool auto_file_refresh = DefaultOf(values::kAutoFileRefresh);
  bool startup_delay = DefaultOf(values::kStartupDelay);
  int32_t startup_delay_min = DefaultOf(values::kStartupDelayMin);
  int32_t max_concurrent = DefaultOf(values::kMaxConcurrent);
};

// Reads the settings in their documented order. A value stored with a non-text
// registry type keeps its default, and its ERegistryException message is handed
// to `on_error` so that the start can log it instead of failing.
GlobalSettings ReadGlobalSettings(TBrellRegIniFile& store,
                                  const std::function<void(const std::string&)>& on_error);

}  // namespace vx

#endif  // VANTORIX_RUNTIME_GLOBAL_SETTINGS_H_
