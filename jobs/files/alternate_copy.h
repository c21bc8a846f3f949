#ifndef VANTORIX_JOBS_FILES_ALTERNATE_COPY_H_
#define VANTORIX_JOBS_FILES_ALTERNATE_COPY_H_

#include <string>
#include <vector>

#include "runtime/job_handler.h"
#include "store/brell_reg_ini_file.h"

namespace vx {

// The copy job's alternate engine (bAlternateCopy): it moves files to several places at once.
// Each matching file of a source entry (a pattern that matches nothing is skipped silently) is
// copied in 8192-byte blocks to every target (resolved once per source entry), and deleted
// once every copy succeeded. No age filter, no subfolders. A failure is never undone by a later
// success: any failed copy or deletion fails the job. With bStopAfterFail a failed copy skips
// the file's remaining targets, and a failed job skips the rest of that source entry.
bool AlternateCopy(HandlerContext& handler, TBrellRegIniFile& store, const std::string& job,
                   const std::vector<std::string>& sources);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_ALTERNATE_COPY_H_
