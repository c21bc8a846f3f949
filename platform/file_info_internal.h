#ifndef VANTORIX_PLATFORM_FILE_INFO_INTERNAL_H_
#define VANTORIX_PLATFORM_FILE_INFO_INTERNAL_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>

#include "platform/file_info.h"

// Conversions shared by the platform's file code; not for use outside platform/.
namespace vx {

int64_t NanosecondsOf(const timespec& time);
timespec TimespecOf(int64_t ns);
// What the file jobs need of an entry, with the birth time asked for.
inline constexpr unsigned int kFileInfoMask = STATX_BASIC_STATS | STATX_BTIME;
FileInfo FileInfoOf(const struct statx& status);
// statx(2) of `path` relative to `dir_fd`; `flags` as for statx (AT_SYMLINK_NOFOLLOW,
// AT_EMPTY_PATH). False with errno set when it fails.
bool StatxAt(int dir_fd, const char* path, int flags, struct statx* status);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_FILE_INFO_INTERNAL_H_
