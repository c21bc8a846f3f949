#ifndef VANTORIX_PLATFORM_FILE_INFO_INTERNAL_H_
#define VANTORIX_PLATFORM_FILE_INFO_INTERNAL_H_

#include <sys/stat.h>
#include <time.h>

#include <cstdint>

#include "platform/file_info.h"

// Conversions shared by the platform's file code; not for use outside platform/.
namespace vx {

int64_t NanosecondsOf(const timespec& time);
timespec TimespecOf(int64_t ns);
FileInfo FileInfoOf(const struct stat& status);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_FILE_INFO_INTERNAL_H_
