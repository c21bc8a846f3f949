#ifndef VANTORIX_JOBS_SYSTEM_NETWORK_JOB_H_
#define VANTORIX_JOBS_SYSTEM_NETWORK_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// The network job (type 7): iNetJobType 0 mounts a network share (the local
// name is the mount point), 1 unmounts one, 2 pings a host up to
// iNetJobAttempts times, stopping at the first reply; any other type does
// nothing and succeeds. A ping job whose echo cannot be opened fails with a
// line that says why.
JobOutcome RunNetworkJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_NETWORK_JOB_H_
