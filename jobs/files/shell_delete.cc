/*
 * Deletes or trashes one entry, or the entries of one folder that fit a wildcard in the last path
 * component. ShellDeleteFiles splits the path and does the matching, then hands each entry to
 * ShellDeleteFile.
 */
#include "jobs/files/shell_delete.h"

#include <optional>
#include <vector>

#include "jobs/files/wildcard_match.h"
#include "platform/directory.h"
#include "platform/file_info.h"

namespace vx {

bool ShellDeleteFile(const std::string& path, bool to_recycle_bin, const Trash& trash) {
  std::string ignored;
  return to_recycle_bin ? trash.MoveToTrash(path, &ignored) : RemoveTree(path, &ignored);
}

bool ShellDeleteFiles(const std::string& path, bool to_recycle_bin, const Trash& trash) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::string::size_type slash = trimmed.find_last_of('/');
  std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  // "/" and "//" both end up as "/", whose name part is empty.
  if (name.empty() || name == "." || name == "..") return false;

  if (!HasWildcards(name)) {
    if (!StatLink(trimmed)) return false;
    return ShellDeleteFile(trimmed, to_recycle_bin, trash);
  }

  std::string folder = slash == std::string::npos ? "" : trimmed.substr(0, slash + 1);
  // A bare pattern such as "*.log" lists ".", but folder stays empty so that entries keep their
  // plain names.
  std::optional<std::vector<std::string>> names = ListDirectory(folder.empty() ? "." : folder);
  if (!names) return false;
  bool matched = false;
  bool all_deleted = true;
  for (const std::string& entry : *names) {
    if (!MatchesWildcard(entry, name)) continue;
    matched = true;
    if (!ShellDeleteFile(folder + entry, to_recycle_bin, trash)) all_deleted = false;
  }
  return matched && all_deleted;
}

}  // namespace vx
