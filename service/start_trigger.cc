/*
 * Turns the job loop's start reason into words, with the help of the job's record and the store's
 * window settings. Some reasons translate directly; late and custom-time starts are first compared
 * with the minutes in which a time window opens.
 */
#include "service/start_trigger.h"

#include "store/value_read.h"

namespace vx {
namespace {

struct WindowStart {
  FlagHandle flag;
  NumberHandle hour;
  NumberHandle minute;
};

// Compares hour and minute only: a window opening at 08:00 matches from 08:00:00 to 08:00:59 and
// no longer at 08:01. A window whose flag is off is passed over before its times are read.
bool WindowOpened(TBrellRegIniFile& store, const std::string& job, const LocalDateTime& now) {
  auto opens = [&](std::string_view section, const WindowStart& start) {
    return ReadValue(store, section, start.flag) &&
           ReadValue(store, section, start.hour) == now.hour &&
           ReadValue(store, section, start.minute) == now.minute;
  };
  return opens(job, {values::kCustStartFlag, values::kCustStartHr, values::kCustStartMin}) ||
         opens(job, {values::kCustPauseFlag, values::kCustPauseEndHr, values::kCustPauseEndMin}) ||
         opens("GlobalExclude", {values::kGroupCustStartFlag, values::kGroupCustStartHr,
                                 values::kGroupCustStartMin});
}

}  // namespace

std::string StartTrigger(TBrellRegIniFile& store, const TList& record, StartReason reason,
                         const LocalDateTime& now, bool started_earlier_this_minute) {
  // A lambda, so the store is searched only for the reasons that depend on a window.
  auto window_opened = [&] {
    return !started_earlier_this_minute && WindowOpened(store, record.JobName, now);
  };
  switch (reason) {
    case StartReason::kStartRequest:
      return "start request";
    case StartReason::kRetry:
      return "retry";
    case StartReason::kFixedTime:
      return "fixed time";
    case StartReason::kRunLate:
      return window_opened() ? "time window opened" : "run late";
    case StartReason::kCustomTime:
      break;
  }
  std::string n = std::to_string(ReadValue(store, record.JobName, values::kCustomTimeHourMin));
  // Decided before the window test, so an opening window never renames this type of start.
  if (record.CustomTimeType == 4) return n + " minutes after service start";
  if (window_opened()) return "time window opened";
  switch (record.CustomTimeType) {
    case 1:
      return "listed minute";
    case 2:
      return "listed time";
    case 3:
      return "every " + n + " minutes";
    default:
      return "every " + n + " seconds";
  }
}

}  // namespace vx
