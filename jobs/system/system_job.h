#ifndef VANTORIX_JOBS_SYSTEM_SYSTEM_JOB_H_
#define VANTORIX_JOBS_SYSTEM_SYSTEM_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// Job type 1, chosen by the run's `action` (iShutdownType as the job record
// holds it): 0-5 a shutdown action through logind (`force_close` from
// bForceClose), 6 ends every process named sProcessName, 7 empties the service
// account's Trash; any other value does nothing and fails.
JobOutcome RunSystemJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_SYSTEM_JOB_H_
