/*
 * Turns statx results into FileInfo values and converts between timespec and signed 64-bit
 * nanoseconds. StatFile and StatLink differ only in whether a final symbolic link is followed;
 * both predicates build on StatFile, so a link counts as its target.
 */
#include "platform/file_info.h"

#include <unistd.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <limits>

#include "platform/file_info_internal.h"

namespace vx {

int64_t NanosecondsOf(const timespec& time) {
  constexpr int64_t kNsPerSecond = 1'000'000'000;
  // One second below the limit leaves room to add tv_nsec without overflow: 9,223,372,036 - 1 =
  // 9,223,372,035 seconds. Times beyond that saturate.
  constexpr int64_t kMaxSeconds = std::numeric_limits<int64_t>::max() / kNsPerSecond - 1;
  if (time.tv_sec > kMaxSeconds) return std::numeric_limits<int64_t>::max();
  if (time.tv_sec < -kMaxSeconds) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(time.tv_sec) * kNsPerSecond + time.tv_nsec;
}

timespec TimespecOf(int64_t ns) {
  constexpr int64_t kNsPerSecond = 1'000'000'000;
  int64_t seconds = ns / kNsPerSecond;
  int64_t rest = ns % kNsPerSecond;
  // tv_nsec must not be negative, so -1 ns becomes -1 s plus 999,999,999 ns.
  if (rest < 0) {
    rest += kNsPerSecond;
    --seconds;
  }
  timespec time{};
  time.tv_sec = static_cast<time_t>(seconds);
  time.tv_nsec = static_cast<long>(rest);
  return time;
}

namespace {

int64_t StatxNanoseconds(const struct statx_timestamp& time) {
  return NanosecondsOf(timespec{static_cast<time_t>(time.tv_sec), static_cast<long>(time.tv_nsec)});
}

}  // namespace

FileInfo FileInfoOf(const struct statx& status) {
  FileInfo info;
  if (S_ISREG(status.stx_mode)) {
    info.kind = FileKind::kRegular;
  } else if (S_ISDIR(status.stx_mode)) {
    info.kind = FileKind::kDirectory;
  } else if (S_ISLNK(status.stx_mode)) {
    info.kind = FileKind::kSymlink;
  }
  info.device = makedev(status.stx_dev_major, status.stx_dev_minor);
  info.inode = status.stx_ino;
  info.modified_ns = StatxNanoseconds(status.stx_mtime);
  // Not every file system records a creation time; the mask tells whether it was filled in, and
  // the status change time takes its place otherwise.
  info.created_ns =
      StatxNanoseconds((status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime : status.stx_ctime);
  // Keeps the permission, set-ID and sticky bits and drops the file type.
  info.mode = status.stx_mode & 07777;
  return info;
}

bool StatxAt(int dir_fd, const char* path, int flags, struct statx* status) {
  return ::statx(dir_fd, path, flags | AT_NO_AUTOMOUNT, kFileInfoMask, status) == 0;
}

std::optional<FileInfo> StatFile(const std::string& path) {
  struct statx status {};
  if (!StatxAt(AT_FDCWD, path.c_str(), 0, &status)) return std::nullopt;
  return FileInfoOf(status);
}

std::optional<FileInfo> StatLink(const std::string& path) {
  struct statx status {};
  if (!StatxAt(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, &status)) return std::nullopt;
  return FileInfoOf(status);
}

bool IsFolder(const std::string& path) {
  std::optional<FileInfo> info = StatFile(path);
  return info && info->kind == FileKind::kDirectory;
}

bool IsExecutableFile(const std::string& path) {
  std::optional<FileInfo> info = StatFile(path);
  // The kind is checked as well because X_OK on a folder means search permission, not that it can
  // be run.
  return info && info->kind == FileKind::kRegular && access(path.c_str(), X_OK) == 0;
}

}  // namespace vx
