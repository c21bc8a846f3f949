#ifndef VANTORIX_JOBS_SYSTEM_DIALUP_JOB_H_
#define VANTORIX_JOBS_SYSTEM_DIALUP_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// The dial-up job (type 12) over NetworkManager: iRasConnect 1 brings the
// connection sRasServer up (refused when it is already active, letter case
// ignored) and optionally mounts a share over it, hanging the link up again
// when that mount fails; any other value optionally unmounts a share first,
// then takes the connection down. Without nmcli the job fails with "Unable to
// load RAS library".
JobOutcome RunDialupJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_DIALUP_JOB_H_
