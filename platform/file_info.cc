#include "platform/file_info.h"

#include <unistd.h>

#include <sys/stat.h>

#include <limits>

#include "platform/file_info_internal.h"

namespace vx {

int64_t NanosecondsOf(const timespec& time) {
  constexpr int64_t kNsPerSecond = 1'000'000'000;
  constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max() / kNsPerSecond - 1;
  if (time.tv_sec > kMaxSeconds) return std::numeric_limits<int64_t>::max();
  if (time.tv_sec < -kMaxSeconds) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(time.tv_sec) * kNsPerSecond + time.tv_nsec;
}

timespec TimespecOf(int64_t ns) {
  constexpr int64_t kNsPerSecond = 1'000'000'000;
  int64_t seconds = ns / kNsPerSecond;
  int64_t rest = ns % kNsPerSecond;
  if (rest < 0) {
    rest += kNsPerSecond;
    --seconds;
  }
  timespec time{};
  time.tv_sec = static_cast<time_t>(seconds);
  time.tv_nsec = static_cast<long>(rest);
  return time;
}

FileInfo FileInfoOf(const struct stat& status) {
  FileInfo info;
  if (S_ISREG(status.st_mode)) {
    info.kind = FileKind::kRegular;
  } else if (S_ISDIR(status.st_mode)) {
    info.kind = FileKind::kDirectory;
  } else if (S_ISLNK(status.st_mode)) {
    info.kind = FileKind::kSymlink;
  }
  info.device = static_cast<uint64_t>(status.st_dev);
  info.inode = static_cast<uint64_t>(status.st_ino);
  info.modified_ns = NanosecondsOf(status.st_mtim);
  return info;
}

std::optional<FileInfo> StatFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileInfoOf(status);
}

std::optional<FileInfo> StatLink(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  return FileInfoOf(status);
}

bool IsExecutableFile(const std::string& path) {
  std::optional<FileInfo> info = StatFile(path);
  return info && info->kind == FileKind::kRegular && access(path.c_str(), X_OK) == 0;
}

}  // namespace vx
