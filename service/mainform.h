#ifndef VANTORIX_SERVICE_MAINFORM_H_
#define VANTORIX_SERVICE_MAINFORM_H_

#include <string>

#include "platform/clock.h"
#include "platform/hive_set.h"
#include "service/global_settings.h"
#include "service/log_writer.h"
#include "service/store_source.h"

namespace vx {

// The service object. Owns, for the whole run, the configuration source, the
// global settings, the tick state and the log writer; the host (vxsvc's main or
// a test) owns the clock and the hives and drives Start, Tick and Stop on one
// thread:
//
//   stopped --Start()--> running --Tick() every timer_interval_ms()--> running
//   running --Stop()---> stopped (timer_enabled() false; the host's loop ends)
//
// Start chooses the source, reads the settings and writes the status values
// that tell the editor the service is up; Stop records the end.
class TMainform {
 public:
  TMainform(std::string home, Clock* clock, HiveSet* hives);

  // The start handler.
  void Start();
  // The stop handler: disables the timer, then records the end of the run in
  // the status values (programs that jobs started keep running).
  void Stop();
  // One pass of the scheduler.
  void Tick();

  bool timer_enabled() const { return timer_enabled_; }
  int timer_interval_ms() const { return timer_interval_ms_; }

  // Reads the global settings into the run's state and sets the timer interval.
  void ReadSettings();

  const StoreSource& source() const { return source_; }
  const GlobalSettings& settings() const { return settings_; }
  const std::string& job_group() const { return job_group_; }
  // "\TimedJobs" for the group "Default", else "\" and the group's name.
  const std::string& job_group_key_suffix() const { return job_group_key_suffix_; }
  LogWriter& log() { return log_; }

 private:
  void SetJobGroup(const std::string& name);
  void WriteServiceStatus(bool active);

  std::string home_;
  Clock* clock_;
  HiveSet* hives_;
  StoreSource source_;
  GlobalSettings settings_;
  LogWriter log_;
  std::string job_group_ = "Default";
  std::string job_group_key_suffix_ = "\\TimedJobs";
  bool timer_enabled_ = false;
  int timer_interval_ms_ = 1000;
};

}  // namespace vx

#endif  // VANTORIX_SERVICE_MAINFORM_H_
