#ifndef VANTORIX_SERVICE_CHANGE_SIGNAL_H_
#define VANTORIX_SERVICE_CHANGE_SIGNAL_H_

#include <string>

#include "service/service_context.h"

namespace vx {

// The editor's change signal: bNewJobsToRead in "NT Service" (a missing value
// counts as set), optionally with sNewJobGroup naming the group to switch to.
// When set, switches the group, rebuilds the job list, logs the new count and
// clears the signal. Returns whether the list was rebuilt. Does nothing while
// a pass owns the table (the busy flag); the signal then waits in the store.
bool CheckChangeSignal(ServiceContext& context);

// Holds or releases a job: writes iHold to its key and sets Hold in every
// record of that name.
void ChangeHold(ServiceContext& context, const std::string& job_name, bool held);

}  // namespace vx

#endif  // VANTORIX_SERVICE_CHANGE_SIGNAL_H_
