#ifndef VANTORIX_PLATFORM_FILE_INFO_H_
#define VANTORIX_PLATFORM_FILE_INFO_H_

#include <cstdint>
#include <optional>
#include <string>

namespace vx {

enum class FileKind { kRegular, kDirectory, kSymlink, kOther };

// What the file system tells about one directory entry.
struct FileInfo {
  FileKind kind = FileKind::kOther;
  uint64_t device = 0;
  uint64_t inode = 0;
  // Last modification, in nanoseconds since 1970-01-01 00:00 UTC (saturated at the int64 range).
  int64_t modified_ns = 0;
  // Creation: the birth time where the file system keeps one, else the last status change; in
  // the same scale.
  int64_t created_ns = 0;
  // Permission bits (07777).
  uint32_t mode = 0;
};

// The entry at `path`, following symbolic links; nullopt when there is none (a dangling link
// included) or it cannot be examined.
std::optional<FileInfo> StatFile(const std::string& path);

// The entry at `path` itself: a final symbolic link is reported as kSymlink, not followed.
std::optional<FileInfo> StatLink(const std::string& path);

// A folder at `path`, links followed.
bool IsFolder(const std::string& path);

// A regular file (links followed) that this process may execute.
bool IsExecutableFile(const std::string& path);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_FILE_INFO_H_
