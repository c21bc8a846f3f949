#ifndef VANTORIX_JOBS_FILES_ZIP_EXTRACT_JOB_H_
#define VANTORIX_JOBS_FILES_ZIP_EXTRACT_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// The zip job's extracting mode (job type 15 with iZipType 1): extracts sUnzipFile into sUnzipDest
// or into a new dated folder below it, every entry or those named by sUZipFile0 .... Succeeds when
// the archive could be read and every selected entry was extracted or rightly left alone; an entry
// that would lead outside the folder is refused with a job-log line and fails the job.
JobOutcome RunZipExtractJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_ZIP_EXTRACT_JOB_H_
