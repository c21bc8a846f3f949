/*
 * Carries out file system work below one open folder, using descriptors instead of whole paths.
 * Open keeps the base folder's descriptor; OpenParent walks from it one name at a time and hands
 * back the folder holding the last name. The other operations then act on that last name relative
 * to the returned descriptor, so renaming or swapping a folder on the way cannot redirect them. A
 * place must hold at least one name, since they all take its last element, and each closes the
 * descriptor it got from OpenParent.
 */
#include "platform/confined_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_info_internal.h"

namespace vx {
namespace {

// O_NOFOLLOW guards only the last part of a path, which is enough here because each openat is
// given a single name.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string Describe(const std::string& what, int error_number) {
  return what + ": " + std::strerror(error_number);
}

// Why the folder `name` in `parent` could not be opened: O_NOFOLLOW with O_DIRECTORY reports a
// link as "not a directory" or as a loop, neither of which tells an administrator what is wrong.
std::string DescribeFolder(int parent, const char* name, const std::string& what,
                           int error_number) {
  // This second look only chooses the wording. The error number comes in as a parameter because
  // fstatat may overwrite errno.
  struct stat status {};
  if ((error_number == ENOTDIR || error_number == ELOOP) &&
      ::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
    return what + ": is a symbolic link";
  }
  return Describe(what, error_number);
}

// The first `count` names as a path for messages: {"a", "b", "c"} with 2 gives a/b.
std::string Joined(const std::vector<std::string>& place, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path += (i == 0 ? "" : "/") + place[i];
  return path;
}

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace

std::optional<ConfinedFolder> ConfinedFolder::Open(const std::string& base, std::string* error) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = Describe(base, errno);
    return std::nullopt;
  }
  return ConfinedFolder(fd);
}

// The source is left with -1, which CloseQuietly skips, so each descriptor has one owner and is
// closed once.
ConfinedFolder::ConfinedFolder(ConfinedFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

ConfinedFolder& ConfinedFolder::operator=(ConfinedFolder&& other) noexcept {
  // Without this check a self-assignment would close the descriptor and then keep its number.
  if (this != &other) {
    CloseQuietly(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ConfinedFolder::~ConfinedFolder() { CloseQuietly(fd_); }

int ConfinedFolder::OpenParent(const std::vector<std::string>& place, bool create,
                               std::string* error) const {
  // The loop closes each folder as it steps into the next, so it starts from a duplicate and fd_
  // stays open. A place of one name skips the loop and returns the duplicate itself.
  int current = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (current < 0) {
    *error = Describe(".", errno);
    return -1;
  }
  for (size_t i = 0; i + 1 < place.size(); ++i) {
    const char* name = place[i].c_str();
    int next = ::openat(current, name, kFolderFlags);
    // EEXIST means that something else made the name in the meantime. That may be a link or a
    // file, so it is opened with the same flags as before and refused if it is not a real folder.
    if (next < 0 && errno == ENOENT && create &&
        (::mkdirat(current, name, 0777) == 0 || errno == EEXIST)) {
      next = ::openat(current, name, kFolderFlags);
    }
    // The message names the path only as far as it failed: with b a link, {"a", "b", "c"} reports
    // a/b.
    if (next < 0) {
      *error = DescribeFolder(current, name, Joined(place, i + 1), errno);
      ::close(current);
      return -1;
    }
    ::close(current);
    current = next;
  }
  return current;
}

std::optional<FileInfo> ConfinedFolder::Find(const std::vector<std::string>& place) const {
  std::string ignored;
  // Called without `create`, so a lookup never makes folders, and the reason for a failure is
  // dropped.
  int parent = OpenParent(place, false, &ignored);
  if (parent < 0) return std::nullopt;
  struct statx status {};
  bool found = StatxAt(parent, place.back().c_str(), AT_SYMLINK_NOFOLLOW, &status);
  ::close(parent);
  if (!found) return std::nullopt;
  return FileInfoOf(status);
}

bool ConfinedFolder::MakeFolders(const std::vector<std::string>& place, std::string* error) {
  int parent = OpenParent(place, true, error);
  if (parent < 0) return false;
  const char* name = place.back().c_str();
  bool made = ::mkdirat(parent, name, 0777) == 0;
  // The name is taken, but maybe not by a folder: opening it with kFolderFlags succeeds only for a
  // real one and fails for a file or a link.
  if (!made && errno == EEXIST) {
    int existing = ::openat(parent, name, kFolderFlags);
    made = existing >= 0;
    if (!made) *error = DescribeFolder(parent, name, Joined(place, place.size()), errno);
    CloseQuietly(existing);
  } else if (!made) {
    *error = Describe(Joined(place, place.size()), errno);
  }
  ::close(parent);
  return made;
}

std::optional<StagedFile> ConfinedFolder::CreateFile(const std::vector<std::string>& place,
                                                     std::string* error) {
  int parent = OpenParent(place, true, error);
  if (parent < 0) return std::nullopt;
  std::optional<StagedFile> file = StagedFile::CreateIn(parent, place.back(), error);
  // Replaces the text from CreateIn with one that names the place as the caller gave it, relative
  // to the base.
  if (!file) *error = Describe(Joined(place, place.size()), errno);
  ::close(parent);
  return file;
}

bool ConfinedFolder::MakeLink(const std::vector<std::string>& place, const std::string& target,
                              std::string* error) {
  int parent = OpenParent(place, true, error);
  if (parent < 0) return false;
  std::string temporary = UnguessableTemporaryName();
  // symlinkat fails on a name that exists, so the link is made under a temporary name and renamed
  // over the old entry. The rename fails when that entry is a folder.
  bool made = ::symlinkat(target.c_str(), parent, temporary.c_str()) == 0 &&
              ::renameat(parent, temporary.c_str(), parent, place.back().c_str()) == 0;
  // The message is built before unlinkat, which could change errno. The removal's result is
  // ignored, as there may be no temporary link to remove.
  if (!made) {
    *error = Describe(Joined(place, place.size()), errno);
    ::unlinkat(parent, temporary.c_str(), 0);
  }
  ::close(parent);
  return made;
}

}  // namespace vx
