/*
 * Counts a folder's visible regular files by listing its names and then querying each one with
 * links followed.
 */
#include "platform/directory_file_count.h"

#include <optional>
#include <vector>

#include "platform/directory.h"
#include "platform/file_info.h"

namespace vx {

int DirectoryFileCount(const std::string& path) {
  if (!IsFolder(path)) return -1;
  std::optional<std::vector<std::string>> names = ListDirectory(path);
  if (!names) return 0;
  std::string prefix = !path.empty() && path.back() == '/' ? path : path + "/";
  int count = 0;
  for (const std::string& name : *names) {
    if (name.front() == '.') continue;
    // A dangling link or an entry deleted since the listing gives nullopt and is not counted.
    std::optional<FileInfo> entry = StatFile(prefix + name);
    if (entry && entry->kind == FileKind::kRegular) ++count;
  }
  return count;
}

}  // namespace vx
