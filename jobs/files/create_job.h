#ifndef VANTORIX_JOBS_FILES_CREATE_JOB_H_
#define VANTORIX_JOBS_FILES_CREATE_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// Job type 3, create file: each source entry (its first 255 characters) becomes an empty file;
// an existing file is emptied. The job's result is that of its last entry.
JobOutcome RunCreateJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_CREATE_JOB_H_
