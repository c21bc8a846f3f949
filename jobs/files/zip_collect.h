#ifndef VANTORIX_JOBS_FILES_ZIP_COLLECT_H_
#define VANTORIX_JOBS_FILES_ZIP_COLLECT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// What one file pattern of a zip job takes: the files matching `pattern`, and with a
// threshold only those created or last written on or after that day.
struct ZipCollectRule {
  std::string pattern;
  // Days since 30 December 1899 (a whole day, local time); nullopt takes every matching file.
  std::optional<int64_t> threshold_day;
};

// The collect step: appends folder + name for every regular file in `folder` that the rule
// takes, in listing order; hidden, read-only and linked files included, folders and special
// files (FIFOs, sockets, devices, which could block the reading for good) left out. `folder`
// ends in "/" or is empty for the current folder. A folder that cannot be read adds nothing.
void CollectFiles(const std::string& folder, const ZipCollectRule& rule,
                  std::vector<std::string>* paths);

// The collect step in every folder below `folder`, depth first: for each subfolder in listing
// order, its own files and then its subfolders. Hidden folders are not visited, nor links to
// folders, which could lead round in a circle.
void CollectSubfolders(const std::string& folder, const ZipCollectRule& rule,
                       std::vector<std::string>* paths);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_ZIP_COLLECT_H_
