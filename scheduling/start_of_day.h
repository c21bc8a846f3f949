#ifndef VANTORIX_SCHEDULING_START_OF_DAY_H_
#define VANTORIX_SCHEDULING_START_OF_DAY_H_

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
  void ForgetDay() { remembered_day_ = 0; }

 private:
  void PurgeJobLog();

  ServiceContext& context_;
  // Day of the month of the last run; 0 before the first.
  int remembered_day_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_SCHEDULING_START_OF_DAY_H_
