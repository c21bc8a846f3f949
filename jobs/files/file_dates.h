#ifndef VANTORIX_JOBS_FILES_FILE_DATES_H_
#define VANTORIX_JOBS_FILES_FILE_DATES_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform/date_time.h"

namespace vx {

// File jobs compare and carry file dates as packed DOS date-times: the local date in the high
// 16 bits (year - 1980 << 9 | month << 5 | day) and the local time in the low 16 bits
// (hour << 11 | minute << 5 | second / 2), so two seconds apart at best. They are computed from
// the file's last modification time (mtime). 0 is never a valid packed date: it stands for "no
// date".
//
// The packed form only reaches from 1980-01-01 00:00:00 to 2107-12-31 23:59:58; earlier and
// later times are clamped to those ends, so that every file that can be read has a date.

uint32_t PackFileDate(const LocalDateTime& local);
// The local date and time a packed date stands for; nullopt when it names no real date and time.
std::optional<LocalDateTime> UnpackFileDate(uint32_t packed);

// Packed date of an instant (nanoseconds since 1970-01-01 UTC), in the local time zone.
uint32_t PackedFileDateOf(int64_t unix_ns);
// The instant (nanoseconds since 1970-01-01 UTC) of a packed date; nullopt when it is invalid.
std::optional<int64_t> InstantOfPackedFileDate(uint32_t packed);

// Packed date of the regular file at `path`; 0 when it cannot be opened for reading.
uint32_t GetFileDate(const std::string& path);

// Sets the last modification time of the regular file at `path` to `packed`. False when the file
// cannot be opened for writing, the date is not a valid packed date, or setting it fails.
bool SetFileDate(const std::string& path, uint32_t packed);

// Days since 30 December 1899 with the time of day as fraction, the date-time form the file jobs
// compute ages with.
double DaysSince1899(const LocalDateTime& local);

// The local date-time of a directory entry's time. `file_time` is the time in nanoseconds since
// 1970-01-01 00:00 UTC; 0 means the entry has no such time, and then the entry's `packed_date`
// is converted instead (0.0 when that is invalid too). Milliseconds are kept.
double FileTimeToLocalDateTime(int64_t file_time, uint32_t packed_date);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_FILE_DATES_H_
