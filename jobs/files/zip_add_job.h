#ifndef VANTORIX_JOBS_FILES_ZIP_ADD_JOB_H_
#define VANTORIX_JOBS_FILES_ZIP_ADD_JOB_H_

#include <string>

#include "runtime/job_handler.h"

namespace vx {

// The zip handler (job type 15 with iZipType 0): adds the files of the job's file patterns
// sZipFileSpec0 ... to one archive, sZipDestFile or a new dated archive in sZipDestFldr, each
// file pattern in an add operation of its own. True when every add succeeded; a file pattern
// that matches nothing is passed over silently.
bool ZipHandler(HandlerContext& handler, const std::string& job_name);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_ZIP_ADD_JOB_H_
