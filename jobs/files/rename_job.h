#ifndef VANTORIX_JOBS_FILES_RENAME_JOB_H_
#define VANTORIX_JOBS_FILES_RENAME_JOB_H_

#include <string>

#include "runtime/job_handler.h"

namespace vx {

// Gives the file `source` the name `target`, which may lie in another folder, and never
// replaces an existing target. On another file system the file is copied (contents,
// modification time, permission bits) to a target created exclusively and the source removed
// afterwards; if the source cannot be removed the copy is removed again, so the file is never
// in both places and never lost.
bool MoveFileNoReplace(HandlerContext& handler, const std::string& source,
                       const std::string& target);

// Job type 5, rename a file: each source entry to each target entry, no target resolution. A
// source that is not there ends the job at once as failed ("Debug: . rename failure, source
// file not found"); bStopAfterFail stops at the first failed rename. The job's result is that of
// its last rename.
JobOutcome RunRenameJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_RENAME_JOB_H_
