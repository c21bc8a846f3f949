/*
 * Decides whether a due job may start at a given hour and minute. TimeWindowAllows builds one
 * WindowCheck for the call and puts it through the group's limits, the job's own limits and the
 * job's pause; the job starts only if all three agree. The check holds the time, the open store
 * and the debug switch, so that each step needs only its section and value handles.
 */
#include "scheduling/time_window.h"

#include <string>
#include <string_view>

#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

// Seconds are left out, so a latest start of 17:30 still admits 17:30:59.
struct HourMinute {
  int hour = 0;
  int minute = 0;
};

// The earliest- and latest-start values of one key: the group's GlobalExclude
// or a job's own.
struct StartEndValues {
  FlagHandle start_flag;
  NumberHandle start_hour;
  NumberHandle start_minute;
  FlagHandle end_flag;
  NumberHandle end_hour;
  NumberHandle end_minute;
};

// Filled by position, and the hour and minute handles share a type, so a swapped pair would
// compile and read the wrong value.
constexpr StartEndValues kGroupStartEnd{values::kGroupCustStartFlag, values::kGroupCustStartHr,
                                        values::kGroupCustStartMin,  values::kGroupCustEndFlag,
                                        values::kGroupCustEndHr,     values::kGroupCustEndMin};
constexpr StartEndValues kJobStartEnd{values::kCustStartFlag, values::kCustStartHr,
                                      values::kCustStartMin,  values::kCustEndFlag,
                                      values::kCustEndHr,     values::kCustEndMin};

bool Earlier(const HourMinute& a, const HourMinute& b) {
  return a.hour < b.hour || (a.hour == b.hour && a.minute < b.minute);
}

// Keeps a reference to the job's name, which must outlive the check.
class WindowCheck {
 public:
  WindowCheck(ServiceContext& context, const std::string& job_name, const LocalDateTime& now,
              bool minute_pass)
      : context_(context),
        job_name_(job_name),
        now_{now.hour, now.minute},
        debug_(minute_pass && context.debug()),
        store_(context.source, context.JobGroupKey()) {}

  // One earliest-start and one latest-start check on `section`'s values;
  // `who` heads the debug lines ("GLOBAL" or empty).
  bool StartEnd(std::string_view section, const StartEndValues& values, const std::string& who) {
    bool allowed = true;
    if (ReadValue(store_, section, values.start_flag)) {
      HourMinute earliest = Read(section, values.start_hour, values.start_minute);
      bool before = Earlier(now_, earliest);
      // `who` brings its own leading space and the texts start with one, so these lines have two
      // spaces after "Debug:".
      Debug("Debug: " + who +
            (before ? " not starting, before earliest start time."
                    : " ok to start, after earliest start time."));
      allowed = allowed && !before;
    }
    if (ReadValue(store_, section, values.end_flag)) {
      HourMinute latest = Read(section, values.end_hour, values.end_minute);
      // Latest comes first in the call, so that an equal time is not "after": 17:30 passes a limit
      // of 17:30 and 17:31 does not.
      bool after = Earlier(latest, now_);
      Debug("Debug: " + who +
            (after ? " not starting, after latest start time."
                   : " ok to start, before latest start time."));
      allowed = allowed && !after;
    }
    return allowed;
  }

  bool Pause() {
    if (!ReadValue(store_, job_name_, values::kCustPauseFlag)) return true;
    HourMinute from = Read(job_name_, values::kCustPauseStartHr, values::kCustPauseStartMin);
    HourMinute to = Read(job_name_, values::kCustPauseEndHr, values::kCustPauseEndMin);
    // Both comparisons are strict. For 12:00 to 13:00 the pause covers 12:01 to 12:59; for 22:00
    // to 02:00 no time is both after the start and before the end, so nothing is paused.
    bool paused = Earlier(from, now_) && Earlier(now_, to);
    Debug(paused ? "Debug: not starting, time is during set exclusion time"
                 : "Debug: ok to start, time outside set exclusion time");
    return !paused;
  }

 private:
  HourMinute Read(std::string_view section, NumberHandle hour, NumberHandle minute) {
    return {ReadValue(store_, section, hour), ReadValue(store_, section, minute)};
  }
  void Debug(const std::string& message) {
    if (debug_) context_.log.Log(message, job_name_);
  }

  ServiceContext& context_;
  const std::string& job_name_;
  HourMinute now_;
  bool debug_;
  TBrellRegIniFile store_;
};

}  // namespace

bool TimeWindowAllows(ServiceContext& context, int slot, const LocalDateTime& now,
                      bool minute_pass) {
  const std::string& job_name = context.table[slot].JobName;
  WindowCheck check(context, job_name, now, minute_pass);
  // Every check runs, so that each writes its line even after one has failed.
  bool allowed = check.StartEnd("GlobalExclude", kGroupStartEnd, " GLOBAL");
  // The call stands left of && because the right side is skipped once `allowed` is false, and its
  // debug lines would be lost.
  allowed = check.StartEnd(job_name, kJobStartEnd, "") && allowed;
  allowed = check.Pause() && allowed;
  return allowed;
}

}  // namespace vx
