/*
 * Renames with a kernel flag that refuses an existing target, and falls back to a check and a
 * plain rename where the flag is not supported. Rename gives 0 or an errno value, which
 * RenameNoReplace turns into a status.
 */
#include "platform/rename_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/path_names.h"

namespace vx {
namespace {

// Looks at the target's parent, as the target itself need not exist. An unresolvable parent counts
// as true, which keeps the EINVAL. The added "/" stops /a/bc from passing as inside /a/b.
bool MovesIntoItself(const std::string& from, const std::string& to) {
  std::optional<std::string> real_to = RealPath(ParentOf(to));
  if (!real_to) return true;
  return *real_to == from || real_to->starts_with(from + "/");
}

int Rename(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // EINVAL is also the answer for moving a folder into itself; only retry when that is not the
  // case.
  if (errno == EINVAL && MovesIntoItself(from, to)) return EINVAL;
  struct stat status {};
  // lstat does not follow links, so even a dangling symlink counts as a taken name.
  if (::lstat(to.c_str(), &status) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

RenameStatus RenameNoReplace(const std::string& from, const std::string& to, std::string* error) {
  int result = Rename(from, to);
  switch (result) {
    case 0:
      return RenameStatus::kRenamed;
    case EEXIST:
      return RenameStatus::kTargetExists;
    case EXDEV:
      return RenameStatus::kOtherFileSystem;
    default:
      *error = from + ": " + std::strerror(result);
      return RenameStatus::kFailed;
  }
}

}  // namespace vx
