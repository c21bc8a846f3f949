#ifndef VANTORIX_SERVICE_MAINFORM_H_
#define VANTORIX_SERVICE_MAINFORM_H_

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "followup/job_follow_up.h"
#include "followup/outside_control.h"
#include "followup/service_follow_up.h"
#include "platform/clock.h"
#include "platform/hive_set.h"
#include "platform/process_launcher.h"
#include "platform/service_notifier.h"
#include "runtime/service_context.h"
#include "scheduling/start_of_day.h"
#include "service/job_loop.h"
#include "service/leadership.h"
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
//
// Under systemd (a unit of Type=notify, set_notifier) the service also tells
// the service manager: READY=1 at the end of Start, once the start-up file
// import and the first list rebuild are done; WATCHDOG=1 after every pass
// that ran, nested passes of long handlers included, so a tick that stops
// running is noticed and the service restarted; STOPPING=1 at the start of
// Stop; and, whenever it changes, a STATUS= line for `systemctl status`: the
// job group, the jobs today and whether all jobs are suspended.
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

  // Where Start, Tick and Stop report to systemd; none by default.
  void set_notifier(ServiceNotifier notifier) { notifier_ = std::move(notifier); }
  // The STATUS= line: "Job group NAME: N jobs today", with "; all jobs
  // suspended" added while they are.
  std::string StatusLine() const;

  // Where runs, their output and missed due times are recorded; none (the
  // default) records nothing. Set before Start.
  void set_run_recorder(RunRecorder* runs) { context_.runs = runs; }

  // Makes the service one of its job group's several (a store on a
  // PostgreSQL server); set before Start. It then starts as a standby: its
  // passes start nothing and write nothing but the ends of the programs it
  // started as the leader, and it answers a command that no leader takes
  // with "standby". When it takes the group over it logs so, calls
  // `on_takeover` (the catch-up of the due times since the leader before),
  // starts as a service starts and claims every start in the run ledger;
  // when it loses the group it logs so and is a standby again.
  void set_leadership(Leadership* leadership,
                      std::function<void(const Takeover& taken)> on_takeover) {
    leadership_ = leadership;
    on_takeover_ = std::move(on_takeover);
  }
  // Whether the service waits as a standby of its group (never without leadership).
  bool standby() const { return standby_; }

  ServiceContext& context() { return context_; }
  SchedulerTick& tick() { return tick_; }
  JobLoop& job_loop() { return job_loop_; }

 private:
  void WriteServiceStatus(bool active);
  // What a service does at its start once it may run the group: the start-up
  // import, the start of day and the status values.
  void Lead();
  // Leadership's step before a pass: true when this service leads for it.
  bool LeadsThisPass();
  // A standby's pass: the programs it started watched, the mailbox answered.
  void StandbyPass();
  // Sends `lines` to systemd, with the STATUS= line and the watchdog interval
  // when they changed since the last message; nothing when all is empty.
  void ReportToServiceManager(std::string lines);

  HiveSet* hives_;
  ServiceContext context_;
  ServiceFollowUp own_follow_up_;
  JobLoop job_loop_;
  StartOfDay start_of_day_;
  ServiceControl control_;
  SchedulerTick tick_;
  bool timer_enabled_ = false;
  int timer_interval_ms_ = 1000;
  Leadership* leadership_ = nullptr;
  std::function<void(const Takeover& taken)> on_takeover_;
  bool standby_ = false;
  // The minute of a standby's last pass, for the running programs' minutes.
  int standby_minute_ = -1;
  ServiceNotifier notifier_;
  std::string status_sent_;
  // The watchdog interval systemd holds the service to, in microseconds.
  int64_t watchdog_usec_sent_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_SERVICE_MAINFORM_H_
