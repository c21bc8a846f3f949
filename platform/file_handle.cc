#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/file_info_internal.h"

namespace vx {

std::optional<FileHandle> FileHandle::Open(const std::string& path, int flags) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it is cleared again for the regular file.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return std::nullopt;
  FileHandle handle(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  int status_flags = ::fcntl(fd, F_GETFL);
  if (status_flags < 0 || ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    return std::nullopt;
  }
  return handle;
}

std::optional<FileHandle> FileHandle::OpenForReading(const std::string& path) {
  return Open(path, O_RDONLY);
}

std::optional<FileHandle> FileHandle::OpenForWriting(const std::string& path) {
  return Open(path, O_WRONLY);
}

std::optional<FileHandle> FileHandle::OpenOrCreateForWriting(const std::string& path) {
  return Open(path, O_WRONLY | O_CREAT);
}

std::optional<FileHandle> FileHandle::CreateNewForWriting(const std::string& path) {
  // O_EXCL makes a new regular file or nothing (it follows no link): no checks needed, and a
  // copy of many small files saves their system calls.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::nullopt;
  return FileHandle(fd);
}

std::optional<FileHandle> FileHandle::CreateNewAt(int folder_fd, const std::string& name) {
  int fd =
      ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return std::nullopt;
  return FileHandle(fd);
}

std::optional<FileHandle> FileHandle::OpenOrCreateReplacingLink(const std::string& path) {
  std::optional<FileHandle> handle = Open(path, O_WRONLY | O_CREAT | O_NOFOLLOW);
  if (handle || errno != ELOOP) return handle;
  // O_NOFOLLOW reports a link as ELOOP. Removing it and creating exclusively fails safely when
  // someone puts another link there in between.
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode) ||
      ::unlink(path.c_str()) != 0) {
    return std::nullopt;
  }
  return CreateNewForWriting(path);
}

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle::~FileHandle() { Close(); }

int64_t FileHandle::Read(char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd_, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool FileHandle::Write(const char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int64_t FileHandle::CopyFrom(FileHandle& source, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::copy_file_range(source.fd_, nullptr, fd_, nullptr, size - done, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && done == 0 &&
        (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      // Some file systems and kernels cannot copy between these two files: through memory.
      std::vector<char> buffer(size);
      int64_t read = source.Read(buffer.data(), size);
      if (read < 0 || !Write(buffer.data(), static_cast<size_t>(read))) return -1;
      return read;
    }
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool FileHandle::Truncate() { return ::ftruncate(fd_, 0) == 0; }

std::optional<FileInfo> FileHandle::Info() const {
  struct statx status {};
  if (!StatxAt(fd_, "", AT_EMPTY_PATH, &status)) return std::nullopt;
  return FileInfoOf(status);
}

bool FileHandle::SetModified(int64_t modified_ns) {
  timespec times[2] = {{0, UTIME_OMIT}, TimespecOf(modified_ns)};
  return ::futimens(fd_, times) == 0;
}

bool FileHandle::SetMode(uint32_t mode) { return ::fchmod(fd_, mode & 07777) == 0; }

bool FileHandle::Close() {
  if (fd_ < 0) return true;
  // Linux releases the descriptor even when close reports an error, so it is never retried.
  int result = ::close(std::exchange(fd_, -1));
  return result == 0 || errno == EINTR;
}

}  // namespace vx
