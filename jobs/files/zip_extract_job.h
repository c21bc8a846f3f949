#ifndef VANTORIX_JOBS_FILES_ZIP_EXTRACT_JOB_H_
#define VANTORIX_JOBS_FILES_ZIP_EXTRACT_JOB_H_

#include <string>

#include "runtime/job_handler.h"

namespace vx {

// The unzip handler (job type 15 with iZipType 1): extracts sUnzipFile into sUnzipDest or into a
// new dated folder below it, every entry or those named by sUZipFile0 .... True when the archive
// could be read and every selected entry was extracted or rightly left alone; an entry that would
// lead outside the folder is refused with a job-log line and fails the job.
bool UnzipHandler(HandlerContext& handler, const std::string& job_name);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_ZIP_EXTRACT_JOB_H_
