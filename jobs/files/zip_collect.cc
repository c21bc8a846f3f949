/*
 * Builds the list of paths that a zip job adds, by matching the names in a folder first and
 * looking up file details only for those that match. CollectSubfolders walks the tree and hands
 * each folder it finds to CollectFiles, but not the folder it starts from, so a caller who wants
 * both calls CollectFiles first.
 */
#include "jobs/files/zip_collect.h"

#include <cmath>

#include "jobs/files/file_dates.h"
#include "jobs/files/wildcard_match.h"
#include "platform/directory.h"
#include "platform/file_info.h"

namespace vx {
namespace {

std::optional<std::vector<std::string>> Names(const std::string& folder) {
  return ListDirectory(folder.empty() ? "." : folder);
}

// Rounding down drops the time of day: 37360.9 becomes 37360, which compares as equal to a
// threshold on that day.
int64_t LocalDay(int64_t file_time, uint32_t packed) {
  return static_cast<int64_t>(std::floor(FileTimeToLocalDateTime(file_time, packed)));
}

bool Takes(const ZipCollectRule& rule, const FileInfo& file) {
  if (!rule.threshold_day) return true;
  uint32_t packed = PackedFileDateOf(file.modified_ns);
  return LocalDay(file.created_ns, packed) >= *rule.threshold_day ||
         LocalDay(file.modified_ns, packed) >= *rule.threshold_day;
}

}  // namespace

void CollectFiles(const std::string& folder, const ZipCollectRule& rule,
                  std::vector<std::string>* paths) {
  std::optional<std::vector<std::string>> names = Names(folder);
  if (!names) return;
  for (const std::string& name : *names) {
    if (!MatchesWildcard(name, rule.pattern)) continue;
    std::string path = folder + name;
    // StatFile follows links, so a link to a regular file is taken under the link's own name.
    std::optional<FileInfo> file = StatFile(path);
    if (file && file->kind == FileKind::kRegular && Takes(rule, *file)) paths->push_back(path);
  }
}

void CollectSubfolders(const std::string& folder, const ZipCollectRule& rule,
                       std::vector<std::string>* paths) {
  std::optional<std::vector<std::string>> names = Names(folder);
  if (!names) return;
  for (const std::string& name : *names) {
    if (name.starts_with('.')) continue;
    std::string path = folder + name;
    std::optional<FileInfo> entry = StatLink(path);
    if (!entry || entry->kind != FileKind::kDirectory) continue;
    // The slash is needed because both functions join folder and name without a separator.
    CollectFiles(path + "/", rule, paths);
    CollectSubfolders(path + "/", rule, paths);
  }
}

}  // namespace vx
