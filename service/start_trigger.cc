#include "service/start_trigger.h"

namespace vx {
namespace {

bool WindowOpened(TBrellRegIniFile& store, const std::string& job, const LocalDateTime& now) {
  auto opens = [&](const std::string& section, const char* flag, const char* hour,
                   const char* minute) {
    return store.ReadFlag(section, flag, false) &&
           store.ReadNumber(section, hour, 12) == now.hour &&
           store.ReadNumber(section, minute, 0) == now.minute;
  };
  return opens(job, "bCustStartFlag", "iCustStartHr", "iCustStartMin") ||
         opens(job, "bCustPauseFlag", "iCustPauseEndHr", "iCustPauseEndMin") ||
         opens("GlobalExclude", "bCustStartFlag", "iCustStartHr", "iCustStartMin");
}

}  // namespace

std::string StartTrigger(TBrellRegIniFile& store, const TList& record, StartReason reason,
                         const LocalDateTime& now, bool started_earlier_this_minute) {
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
  std::string n = std::to_string(store.ReadNumber(record.JobName, "iCustomTimeHourMin", 0));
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
