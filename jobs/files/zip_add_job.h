#ifndef VANTORIX_JOBS_FILES_ZIP_ADD_JOB_H_
#define VANTORIX_JOBS_FILES_ZIP_ADD_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// The zip job's adding mode (job type 15 with iZipType 0): adds the files of the job's file
// patterns sZipFileSpec0 ... to one archive, sZipDestFile or a new dated archive in sZipDestFldr,
// each file pattern in an add operation of its own. Succeeds when every add succeeded; a file
// pattern that matches nothing is passed over silently.
JobOutcome RunZipAddJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_ZIP_ADD_JOB_H_
