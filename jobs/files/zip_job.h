#ifndef VANTORIX_JOBS_FILES_ZIP_JOB_H_
#define VANTORIX_JOBS_FILES_ZIP_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// Job type 15, the zip dispatcher: iZipType 0 runs the zip handler, 1 the unzip handler; any
// other value fails the job without a line of its own.
JobOutcome RunZipJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_ZIP_JOB_H_
