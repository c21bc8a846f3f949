#ifndef VANTORIX_JOBS_FILES_FILE_JOB_LISTS_H_
#define VANTORIX_JOBS_FILES_FILE_JOB_LISTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "store/brell_reg_ini_file.h"
#include "store/values.h"

namespace vx {

// The longest source and target lists of a file job: entries 0 to 255.
inline constexpr int kMaxFileListEntries = 256;

// The delete and create jobs use their source entries, and the unzip job its entry names, up to
// this many characters.
inline constexpr size_t kFileEntryLimit = 255;

// The numbered list of the job `job`, up to its first missing or empty entry.
std::vector<std::string> ReadFileList(TBrellRegIniFile& store, const std::string& job,
                                      TextListHandle list);

// The sources of every file job.
inline constexpr TextListHandle kSourceList = values::kSysSourceFileName;
// The targets of the copy, rename and move jobs.
inline constexpr TextListHandle kTargetList = values::kSysTargetFileNameList;

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_FILE_JOB_LISTS_H_
