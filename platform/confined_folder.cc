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

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string Describe(const std::string& what, int error_number) {
  return what + ": " + std::strerror(error_number);
}

// Why the folder `name` in `parent` could not be opened: O_NOFOLLOW with O_DIRECTORY reports a
// link as "not a directory" or as a loop, neither of which tells an administrator what is wrong.
std::string DescribeFolder(int parent, const char* name, const std::string& what,
                           int error_number) {
  struct stat status {};
  if ((error_number == ENOTDIR || error_number == ELOOP) &&
      ::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
    return what + ": is a symbolic link";
  }
  return Describe(what, error_number);
}

std::string Joined(const std::vector<std::string>& place, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) path += (i == 0 ? "" : "/") + place[i];
  return path;
}

// A name in the folder that no entry of this process is using now.
std::string TemporaryName() {
  static unsigned counter = 0;
  return ".vxzip-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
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

ConfinedFolder::ConfinedFolder(ConfinedFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

ConfinedFolder& ConfinedFolder::operator=(ConfinedFolder&& other) noexcept {
  if (this != &other) {
    CloseQuietly(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ConfinedFolder::~ConfinedFolder() { CloseQuietly(fd_); }

int ConfinedFolder::OpenParent(const std::vector<std::string>& place, bool create,
                               std::string* error) const {
  int current = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (current < 0) {
    *error = Describe(".", errno);
    return -1;
  }
  for (size_t i = 0; i + 1 < place.size(); ++i) {
    const char* name = place[i].c_str();
    int next = ::openat(current, name, kFolderFlags);
    if (next < 0 && errno == ENOENT && create &&
        (::mkdirat(current, name, 0777) == 0 || errno == EEXIST)) {
      next = ::openat(current, name, kFolderFlags);
    }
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

std::optional<ConfinedFolder::NewFile> ConfinedFolder::CreateFile(
    const std::vector<std::string>& place, std::string* error) {
  int parent = OpenParent(place, true, error);
  if (parent < 0) return std::nullopt;
  std::string temporary = TemporaryName();
  int fd = ::openat(parent, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
  if (fd < 0) {
    *error = Describe(Joined(place, place.size()), errno);
    ::close(parent);
    return std::nullopt;
  }
  return NewFile(parent, fd, std::move(temporary), place.back());
}

bool ConfinedFolder::MakeLink(const std::vector<std::string>& place, const std::string& target,
                              std::string* error) {
  int parent = OpenParent(place, true, error);
  if (parent < 0) return false;
  std::string temporary = TemporaryName();
  bool made = ::symlinkat(target.c_str(), parent, temporary.c_str()) == 0 &&
              ::renameat(parent, temporary.c_str(), parent, place.back().c_str()) == 0;
  if (!made) {
    *error = Describe(Joined(place, place.size()), errno);
    ::unlinkat(parent, temporary.c_str(), 0);
  }
  ::close(parent);
  return made;
}

ConfinedFolder::NewFile::NewFile(NewFile&& other) noexcept
    : folder_fd_(std::exchange(other.folder_fd_, -1)),
      fd_(std::exchange(other.fd_, -1)),
      temporary_(std::move(other.temporary_)),
      name_(std::move(other.name_)) {}

ConfinedFolder::NewFile::~NewFile() { Abandon(); }

void ConfinedFolder::NewFile::Abandon() {
  if (fd_ >= 0) {
    ::close(std::exchange(fd_, -1));
    ::unlinkat(folder_fd_, temporary_.c_str(), 0);
  }
  CloseQuietly(std::exchange(folder_fd_, -1));
}

bool ConfinedFolder::NewFile::Write(const char* data, size_t size, std::string* error) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = Describe(name_, n < 0 ? errno : EIO);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ConfinedFolder::NewFile::Commit(std::optional<uint32_t> mode, int64_t modified_ns,
                                     std::string* error) {
  timespec times[2] = {{0, UTIME_OMIT}, TimespecOf(modified_ns)};
  bool done = (!mode || ::fchmod(fd_, *mode & 0777) == 0) && ::futimens(fd_, times) == 0;
  // Linux releases the descriptor even when close reports an error (a delayed write failure).
  done = ::close(std::exchange(fd_, -1)) == 0 && done;
  done = done && ::renameat(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str()) == 0;
  if (!done) {
    *error = Describe(name_, errno);
    ::unlinkat(folder_fd_, temporary_.c_str(), 0);
  }
  CloseQuietly(std::exchange(folder_fd_, -1));
  return done;
}

}  // namespace vx
