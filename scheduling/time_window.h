#ifndef VANTORIX_SCHEDULING_TIME_WINDOW_H_
#define VANTORIX_SCHEDULING_TIME_WINDOW_H_

#include "platform/date_time.h"
#include "runtime/service_context.h"

namespace vx {

// Whether the job in `slot`, found due, may start at now's hour and minute:
// the group's global earliest and latest start (section GlobalExclude of the
// job group key), then the job's own earliest start, latest start and pause
// window. Earliest and latest are inclusive, the pause window's ends are open,
// and no window wraps past midnight. Every check in force is evaluated and
// writes its debug line (when debug logging is on and `minute_pass` is true),
// also after one has failed.
//
// REQUIRES: slot < context.table.count(). A value stored with a non-text
// registry type throws ERegistryException.
bool TimeWindowAllows(ServiceContext& context, int slot, const LocalDateTime& now,
                      bool minute_pass);

}  // namespace vx

#endif  // VANTORIX_SCHEDULING_TIME_WINDOW_H_
