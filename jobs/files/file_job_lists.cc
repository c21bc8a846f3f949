#include "jobs/files/file_job_lists.h"

namespace vx {

std::vector<std::string> ReadFileList(TBrellRegIniFile& store, const std::string& job,
                                      std::string_view prefix) {
  std::vector<std::string> entries;
  for (int n = 0; n < kMaxFileListEntries; ++n) {
    std::string entry = store.ReadText(job, std::string(prefix) + std::to_string(n), "");
    if (entry.empty()) break;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace vx
