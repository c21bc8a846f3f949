#ifndef VANTORIX_SERVICE_MAINFORM_H_
#define VANTORIX_SERVICE_MAINFORM_H_

#include <functional>
#include <string>

#include "followup/job_follow_up.h"
#include "followup/outside_control.h"
#include "followup/service_follow_up.h"
#include "platform/clock.h"
#include "platform/hive_set.h"
#include "platform/process_launcher.h"
#include "runtime/service_context.h"
#include "scheduling/start_of_day.h"
#include "service/job_loop.h"
#include "service/scheduler_tick.h"

namespace vx {

// The service object. Owns, for the whole run, the run-time state (the
// configuration source, the settings, the job table and lists, the log writer)
// and the tick; the host (vxsvc's main or a test) owns the clock and the hives
// and drives Start, Tick and Stop on one thread:
//
//   stopped --Start()--> running --Tick() every timer_interval_ms()--> running
//   running --Stop()---> stopped (timer_enabled() false; the host's loop ends)
//
// Start chooses the source, reads the settings, runs the start of day and
// writes the status values that tell the editor the service is up; Stop
// records the end.
class TMainform {
 public:
  // `follow_up` replaces the steps around a run (tests record them) and
  // `job_types` the dispatch table (`vxctl plan`); null keeps the service's own.
  TMainform(std::string home, Clock* clock, HiveSet* hives, ProcessLauncher* launcher,
            JobFollowUp* follow_up = nullptr, const JobTypeTable* job_types = nullptr);

  // The start handler.
  void Start();
  // The stop handler: disables the timer, then records the end of the run in
  // the status values (programs that jobs started keep running).
  void Stop();
  // One pass of the scheduler. A store value of the wrong type ends the pass
  // with one job-log line naming it; the next pass runs as usual.
  void Tick();

  // How a long job runs a nested pass (the host's timer: a tick when one is
  // due). Every pump first commits the running pass's writes, so a long job
  // never holds the store's write lock while it works.
  void SetPump(std::function<void()> run_due_tick);

  bool timer_enabled() const { return timer_enabled_; }
  int timer_interval_ms() const { return timer_interval_ms_; }

  // Reads the global settings into the run's state and sets the timer interval.
  void ReadSettings();

  ServiceContext& context() { return context_; }
  SchedulerTick& tick() { return tick_; }
  JobLoop& job_loop() { return job_loop_; }

 private:
  void WriteServiceStatus(bool active);

  HiveSet* hives_;
  ServiceContext context_;
  ServiceFollowUp own_follow_up_;
  JobLoop job_loop_;
  StartOfDay start_of_day_;
  ServiceControl control_;
  SchedulerTick tick_;
  bool timer_enabled_ = false;
  int timer_interval_ms_ = 1000;
};

}  // namespace vx

#endif  // VANTORIX_SERVICE_MAINFORM_H_
