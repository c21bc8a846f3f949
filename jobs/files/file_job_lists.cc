/*
 * Reads a job's numbered list from the store in order, up to a fixed number of entries.
 */
#include "jobs/files/file_job_lists.h"

#include "store/value_read.h"

namespace vx {

std::vector<std::string> ReadFileList(TBrellRegIniFile& store, const std::string& job,
                                      TextListHandle list) {
  std::vector<std::string> entries;
  for (int n = 0; n < kMaxFileListEntries; ++n) {
    std::string entry = ReadValue(store, job, list, n);
    // With entries 0 and 2 set, only entry 0 is returned.
    if (entry.empty()) break;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace vx
