#ifndef VANTORIX_SERVICE_CHANGE_SIGNAL_H_
#define VANTORIX_SERVICE_CHANGE_SIGNAL_H_

#include <string>

#include "runtime/service_context.h"

namespace vx {

// The editor's change signal: bNewJobsToRead in "NT Service" (a missing value
// counts as set), optionally with sNewJobGroup naming the group to switch to.
// When set, switches the group, rebuilds the job list, logs the new count and
// clears the signal. Returns whether the list was rebuilt. Does nothing while
// a pass owns the table (the busy flag); the signal then waits in the store.
bool CheckChangeSignal(ServiceContext& context);

}  // namespace vx

#endif  // VANTORIX_SERVICE_CHANGE_SIGNAL_H_
