#ifndef VANTORIX_SCHEDULING_START_OF_DAY_H_
#define VANTORIX_SCHEDULING_START_OF_DAY_H_

#include <cstdint>

#include "runtime/service_context.h"

namespace vx {

// Who runs the start of day; each has its own opening of the report line.
enum class StartOfDayMode {
  kTick = 0,          // every pass: works only when the day has changed
  kServiceStart = 2,  // service start
  kRegistryRefresh = 3,
  kFileRefresh = 4,
};

// Once per calendar day (and again after a refresh): purges old lines from the
// job log when bCleanLogAtSOD is on, rebuilds the job list and reports how many
// jobs the day holds.
class StartOfDay {
 public:
  explicit StartOfDay(ServiceContext& context) : context_(context) {}

  void Run(StartOfDayMode mode);
  // Makes the next Run work in full even on the same day (refreshes).
  void ForgetDay() { remembered_day_ = kNoDay; }
  // Whether Run would work in full at `now`: its date is not the one served last.
  bool IsNewDay(const LocalDateTime& now) const { return now.DayNumber() != remembered_day_; }
  // The date (a day number) whose list the job table holds.
  int64_t list_day() const { return remembered_day_; }

 private:
  void PurgeJobLog();

  ServiceContext& context_;
  static constexpr int64_t kNoDay = INT64_MIN;

  // The date (a day number) of the last run, kNoDay before the first; the
  // whole date, so that no date is mistaken for another a month apart.
  int64_t remembered_day_ = kNoDay;
};

}  // namespace vx

#endif  // VANTORIX_SCHEDULING_START_OF_DAY_H_
