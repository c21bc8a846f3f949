#ifndef VANTORIX_JOBS_FILES_COPY_JOB_H_
#define VANTORIX_JOBS_FILES_COPY_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// Job type 4, copy files. Every source entry is copied to every target entry (the target list
// read anew for each source, each target resolved by ResolveCopyTarget) by a copy pass, with
// bFileDoSubdirs followed by the walk of its subfolders; bStopAfterFail stops at the first pair
// that failed. The job's result is that of its last pair. With bFileDelSource the sources are
// deleted afterwards, and only when every pair succeeded: with subfolders (or a source without
// "*") each entry is deleted whole, else a delete pass over its pattern with the age filters of
// the copy deletes exactly the files that were copied, and its result becomes the job's.
//
// With bAlternateCopy the alternate engine runs instead (AlternateCopy).
JobOutcome RunCopyJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_COPY_JOB_H_
