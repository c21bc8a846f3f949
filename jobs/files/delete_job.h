#ifndef VANTORIX_JOBS_FILES_DELETE_JOB_H_
#define VANTORIX_JOBS_FILES_DELETE_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// Job type 2, delete files: each source entry (its first 255 characters) in list order. An
// entry whose name part holds "*" is a delete pass over its matching files with the age filters
// iDaysSelNum and iOldDaysSelNum; any other entry is deleted whole (a folder with everything in
// it), to the Trash when bUseRecycleBin is on. The job's result is that of its last entry.
JobOutcome RunDeleteJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_DELETE_JOB_H_
