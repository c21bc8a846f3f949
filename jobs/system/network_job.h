#ifndef VANTORIX_JOBS_SYSTEM_NETWORK_JOB_H_
#define VANTORIX_JOBS_SYSTEM_NETWORK_JOB_H_

#include <string>

#include "runtime/job_handler.h"

namespace vx {

// The network job (type 7): iNetJobType 0 mounts a network share (the local
// name is the mount point), 1 unmounts one, 2 pings a host up to
// iNetJobAttempts times, stopping at the first reply; any other type does
// nothing and succeeds. A ping job whose echo cannot be opened fails with a
// line that says why.
JobOutcome RunNetworkJob(HandlerContext& handler, const JobRun& run);

// The folder for the short-lived credential files of network and dial-up
// jobs: <home>/run, readable by its owner only. Empty when it cannot be made.
std::string CredentialFolder(HandlerContext& handler);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_NETWORK_JOB_H_
