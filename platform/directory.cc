/*
 * Lists, creates and removes folders through POSIX calls. Both listings and the tree removal share
 * ReadNames, which consumes its descriptor, so callers that still need the folder open pass a
 * duplicate. RemoveTree splits the path into parent and name and hands over to RemoveAt, which
 * works depth first relative to open folders. MakeDirectories goes up to the nearest existing
 * parent and creates the levels on its way back.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/file_info_internal.h"
#include "platform/path_names.h"

namespace vx {
namespace {

std::string Describe(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

// Names of an open folder; takes ownership of `fd`.
std::optional<std::vector<std::string>> ReadNames(int fd) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<std::string> names;
  // readdir returns null both at the end and on an error; only errno tells them apart, so it must
  // be zero before each call.
  errno = 0;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
    errno = 0;
  }
  // Read before closedir, which may change errno.
  bool failed = errno != 0;
  ::closedir(dir);
  if (failed) return std::nullopt;
  std::sort(names.begin(), names.end());
  return names;
}

// Removes `name` in the folder `parent_fd`; `path` is only for the error text. Working
// through descriptors opened with O_NOFOLLOW means a folder swapped for a link while the tree
// is being removed cannot lead the removal elsewhere.
bool RemoveAt(int parent_fd, const std::string& name, const std::string& path, std::string* error) {
  if (::unlinkat(parent_fd, name.c_str(), 0) == 0) return true;
  // unlinkat without AT_REMOVEDIR refuses a folder with EISDIR on Linux, or EPERM as POSIX has it;
  // those two go on to the folder path, anything else is final.
  if (errno != EISDIR && errno != EPERM) {
    *error = Describe(path, errno);
    return false;
  }
  int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *error = Describe(path, errno);
    return false;
  }
  // ReadNames closes the duplicate, while `fd` stays open as the base for removing the children.
  int child_fd = ::dup(fd);
  std::optional<std::vector<std::string>> names = child_fd < 0 ? std::nullopt : ReadNames(child_fd);
  if (!names) {
    *error = Describe(path, errno != 0 ? errno : EIO);
    ::close(fd);
    return false;
  }
  bool ok = true;
  // Stops at the first failure, so `error` keeps naming the entry that caused it rather than a
  // parent that is merely not empty.
  for (const std::string& child : *names) {
    if (!RemoveAt(fd, child, path + "/" + child, error)) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  if (!ok) return false;
  // Comes last because only an empty folder can be removed.
  if (::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) != 0) {
    *error = Describe(path, errno);
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> ListDirectory(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return ReadNames(fd);
}

std::optional<std::vector<DirectoryEntry>> ListDirectoryEntries(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  int names_fd = ::dup(fd);
  std::optional<std::vector<std::string>> names = names_fd < 0 ? std::nullopt : ReadNames(names_fd);
  if (!names) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<DirectoryEntry> entries;
  entries.reserve(names->size());
  for (std::string& name : *names) {
    DirectoryEntry entry;
    struct statx status {};
    // The first call looks at the entry itself, the second follows a link. If either fails, `info`
    // keeps its defaults, but the entry is still listed, so one that vanished after the names were
    // read appears by name only.
    if (StatxAt(fd, name.c_str(), AT_SYMLINK_NOFOLLOW, &status)) {
      entry.link = S_ISLNK(status.stx_mode);
      if (!entry.link || StatxAt(fd, name.c_str(), 0, &status)) entry.info = FileInfoOf(status);
    }
    entry.name = std::move(name);
    entries.push_back(std::move(entry));
  }
  ::close(fd);
  return entries;
}

bool MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

namespace {

// One level of MakeDirectories: an existing folder of that name counts as made.
bool MakeOneDirectory(const std::string& path, mode_t mode, std::string* error) {
  // EEXIST also covers another process making the folder in the meantime; IsFolder then tells a
  // folder from a file of that name.
  if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) {
    if (IsFolder(path)) return true;
    if (error != nullptr) *error = path + ": not a folder";
    return false;
  }
  if (error != nullptr) *error = path + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool MakeDirectories(const std::string& path, mode_t mode, std::string* error) {
  if (IsFolder(path)) return true;
  std::string parent = ParentOf(path);
  // The recursion ends at an existing folder, at a path that is its own parent, or at ".". With
  // only `a` present, `a/b/c` makes `a/b` first.
  if (parent != path && parent != "." && !MakeDirectories(parent, mode, error)) return false;
  return MakeOneDirectory(path, mode, error);
}

bool RemoveTree(const std::string& path, std::string* error) {
  std::string::size_type slash = path.find_last_of('/');
  std::string_view whole(path);
  // `x` splits into "." and `x`, `/x` into "/" and `x`, `/a/b` into `/a` and `b`.
  std::string parent(slash == std::string::npos ? std::string_view(".")
                     : slash == 0               ? std::string_view("/")
                                                : whole.substr(0, slash));
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A trailing slash leaves an empty name, so `a/b/` is refused as well.
  if (name.empty() || name == "." || name == "..") {
    *error = path + ": not a removable entry";
    return false;
  }
  int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) {
    *error = Describe(parent, errno);
    return false;
  }
  bool ok = RemoveAt(parent_fd, name, path, error);
  ::close(parent_fd);
  return ok;
}

}  // namespace vx
