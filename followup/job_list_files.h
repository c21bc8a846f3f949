#ifndef VANTORIX_FOLLOWUP_JOB_LIST_FILES_H_
#define VANTORIX_FOLLOWUP_JOB_LIST_FILES_H_

#include <string>

#include "runtime/service_context.h"

namespace vx {

// Largest job list save file that is read; a larger one is refused whole.
inline constexpr size_t kMaxJobListFileBytes = 16 * 1024 * 1024;
// Most job sections, and values in all of them, that one file may hold: each stored value costs
// store time on the service thread.
inline constexpr size_t kMaxJobListFileJobs = 10000;
inline constexpr size_t kMaxJobListFileValues = 100000;

// Imports the jobs of a job list save file into the current job group. The whole file is read
// and checked before anything is written, so a file of the wrong type, without jobs, with a
// section that holds no values or names no usable key, or over the limits above, changes
// nothing and is never deleted. So does a file that names a key or value the store would not
// keep (store/storable.h); the job log names its line. The jobs are written in one store
// transaction (the erase of replaced jobs included): a file is imported whole or not at all.
// Deletes the file after a complete import when bFileRefreshDelete is on and no job that
// already existed was merely updated. When the file is not imported, `why` (if given) is set to
// the reason.
bool ImportJobListFile(ServiceContext& context, const std::string& path, bool replace,
                       std::string* why = nullptr);

// The file refresh: imports sFileRefreshFileName, whose name part may begin with "*" to take
// every matching plain file of its folder in name order, stopping at the first that fails.
// bFileRefreshEraseReg empties the group in the same transaction as the first file that passes
// its checks, so a missing or broken file never empties the group.
void FileRefresh(ServiceContext& context);

// The one-time import of sStartupFileName at service start; with bLoadStartupFileOnce it is
// skipped once bStartupFileLoaded is set, which a successful import does.
void StartupImport(ServiceContext& context);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_JOB_LIST_FILES_H_
