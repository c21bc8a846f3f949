#ifndef VANTORIX_SERVICE_SCHEDULER_TICK_H_
#define VANTORIX_SERVICE_SCHEDULER_TICK_H_

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/service_context.h"
#include "scheduling/clock_jumps.h"
#include "scheduling/start_of_day.h"
#include "service/clock_watch.h"

namespace vx {

// One pass of the scheduler, called on every timer tick. A pass samples the
// clock once and then, in this order: checks the editor's change signal,
// counts the start-up delay, does the work of a new second (ended jobs wait
// again, running seconds count, the run-now value), takes the busy flag, does
// the work of a new minute (auto suspension, refresh counters), counts retry
// waits, checks for a new day and runs the job loop.
//
// The service keeps no clock of its own: every counter here advances by one
// per pass in which the clock's second or minute differs from the one seen
// before, however late that pass comes. A pass entered again while a job
// handler runs finds the busy flag set and stops after the second work.
//
// When the wall clock is changed (ClockWatch), the pass writes "Clock
// changed: ..." and the counters follow real time: that pass is a second or a
// minute pass only if it would have been one without the change, so durations
// keep their rhythm however far the clock jumps. Skipped fixed and listed
// times start in the next full pass, and the start of day waits while the
// clock shows times it has already passed.
// What the job loop is told about the pass it runs in.
struct PassInfo {
  // The clock as the pass sampled it.
  LocalDateTime now;
  // Its day number, worked out once for all the records the pass tests.
  int64_t today = 0;
  bool second_pass = false;
  bool minute_pass = false;
  // Minute passes since the service started, from -1.
  int32_t service_minutes = -1;
  ClockJumps jumps;
  // Jobs are suspended: the loop starts nothing and only notes the due times
  // it lets pass.
  bool suspended = false;
};

class SchedulerTick {
 public:
  using JobLoop = std::function<void(const PassInfo& pass)>;

  // `poll_outside_control` serves the mailbox once every second pass.
  SchedulerTick(ServiceContext& context, StartOfDay& start_of_day, JobLoop job_loop,
                std::function<void()> poll_outside_control);

  // Reads the start-up delay settings; called once the settings are read.
  void Reset();
  void Pass();

  bool jobs_suspended() const { return jobs_suspended_; }
  // Also records the flag as bJobsSuspended, so outside programs can show it.
  void set_jobs_suspended(bool suspended);
  int32_t service_minutes() const { return service_minutes_; }
  bool startup_delay_on() const { return startup_delay_on_; }

 private:
  // Writes the change to the job log and puts the last second and minute on
  // the new clock.
  void ClockChanged(const ClockWatch::Pass& clock);
  // Returns false when the pass ends inside the delay.
  bool CountStartupDelay(const LocalDateTime& now);
  void SecondPass(const LocalDateTime& now);
  void ServeRunNowValue();
  void MinutePass(const LocalDateTime& now);
  void AutoSuspension(const LocalDateTime& now);
  void Refreshes();
  void StartFirstDemandJob(const std::string& reason);
  void CountRetryWaits(bool second_pass, bool minute_pass);

  ServiceContext& context_;
  StartOfDay& start_of_day_;
  JobLoop job_loop_;
  std::function<void()> poll_outside_control_;
  ClockWatch clock_watch_;

  int last_second_ = 0;
  int last_minute_ = 0;
  bool startup_delay_on_ = false;
  int32_t startup_delay_counter_ = 0;
  int32_t service_minutes_ = -1;
  bool suspension_in_effect_ = false;
  uint16_t suspension_minutes_ = 0;
  bool jobs_suspended_ = false;
  uint16_t registry_refresh_minutes_ = 0;
  uint16_t file_refresh_minutes_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_SERVICE_SCHEDULER_TICK_H_
