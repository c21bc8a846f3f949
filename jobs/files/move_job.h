#ifndef VANTORIX_JOBS_FILES_MOVE_JOB_H_
#define VANTORIX_JOBS_FILES_MOVE_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// Job type 11, move files: a move pass of each source entry to each target entry, the age
// filters applied. Every file is copied and then deleted (to the Trash when bUseRecycleBin is
// on), so a move onto another file system works like one within; a file is deleted only after
// its own copy succeeded. No target resolution, except that a pattern source makes the target a
// folder so that every file keeps its name; a missing target folder is not created, and every
// copy into it fails. bStopAfterFail stops at the first failed pair; the job's result is that
// of its last pair.
JobOutcome RunMoveJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_MOVE_JOB_H_
