/*
 * Converts between local date-times, packed 32-bit file dates, instants in nanoseconds and
 * fractional days. Reading a file's date goes from its modification time through local time to the
 * packed form, and setting one goes the same way back. Packing clamps what is out of range, while
 * unpacking rejects fields that form no real date or time, so a packed 0 never becomes an instant.
 */
#include "jobs/files/file_dates.h"

#include <chrono>

#include "platform/file_handle.h"
#include "platform/local_time.h"

namespace vx {
namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = kFirstYear + 127;
// 30 December 1899 is 25569 days before 1 January 1970.
constexpr int64_t kDaysFrom1899To1970 = 25569;
constexpr double kMsPerDay = 86'400'000.0;

// Knows month lengths and leap years: 30 February 2002 is refused, 29 February 2024 is accepted.
bool IsRealDate(int year, int month, int day) {
  return std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(month),
                                     std::chrono::day(day))
      .ok();
}

}  // namespace

uint32_t PackFileDate(const LocalDateTime& local) {
  LocalDateTime t = local;
  if (t.year < kFirstYear) t = LocalDateTime{kFirstYear, 1, 1, 0, 0, 0, 0};
  if (t.year > kLastYear) t = LocalDateTime{kLastYear, 12, 31, 23, 59, 59, 0};
  // 14 April 2002 gives 22 << 9 | 4 << 5 | 14, which is 0x2C8E.
  uint32_t date = static_cast<uint32_t>((t.year - kFirstYear) << 9 | t.month << 5 | t.day);
  // 10:05:31 gives 10 << 11 | 5 << 5 | 15, which is 0x50AF; halving drops the odd second.
  uint32_t time = static_cast<uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  return date << 16 | time;
}

std::optional<LocalDateTime> UnpackFileDate(uint32_t packed) {
  LocalDateTime t;
  // The top seven bits hold 0 to 127, which is why the last year is 2107.
  t.year = kFirstYear + static_cast<int>(packed >> 25);
  t.month = static_cast<int>(packed >> 21 & 0xF);
  t.day = static_cast<int>(packed >> 16 & 0x1F);
  t.hour = static_cast<int>(packed >> 11 & 0x1F);
  t.minute = static_cast<int>(packed >> 5 & 0x3F);
  // Five bits reach 31, so this can give 60 or 62; the range check below turns those away.
  t.second = static_cast<int>(packed & 0x1F) * 2;
  if (t.month < 1 || t.month > 12 || !IsRealDate(t.year, t.month, t.day)) return std::nullopt;
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

uint32_t PackedFileDateOf(int64_t unix_ns) { return PackFileDate(LocalTimeOf(unix_ns)); }

std::optional<int64_t> InstantOfPackedFileDate(uint32_t packed) {
  std::optional<LocalDateTime> local = UnpackFileDate(packed);
  if (!local) return std::nullopt;
  return InstantOf(*local);
}

uint32_t GetFileDate(const std::string& path) {
  std::optional<FileHandle> file = FileHandle::OpenForReading(path);
  if (!file) return 0;
  std::optional<FileInfo> info = file->Info();
  return info ? PackedFileDateOf(info->modified_ns) : 0;
}

bool SetFileDate(const std::string& path, uint32_t packed) {
  // The date is checked before the file is opened, so an invalid one leaves the file untouched.
  std::optional<int64_t> instant = InstantOfPackedFileDate(packed);
  if (!instant) return false;
  std::optional<FileHandle> file = FileHandle::OpenForWriting(path);
  if (!file) return false;
  bool set = file->SetModified(*instant);
  // Close comes first so that it runs even when setting the time failed.
  return file->Close() && set;
}

double DaysSince1899(const LocalDateTime& local) {
  // 14 April 2002 at 18:00 is day 11791 since 1970, and 11791 + 25569 + 0.75 gives 37360.75.
  return static_cast<double>(local.DayNumber() + kDaysFrom1899To1970) +
         static_cast<double>(local.MillisecondOfDay()) / kMsPerDay;
}

double FileTimeToLocalDateTime(int64_t file_time, uint32_t packed_date) {
  if (file_time != 0) return DaysSince1899(LocalTimeOf(file_time));
  std::optional<LocalDateTime> local = UnpackFileDate(packed_date);
  return local ? DaysSince1899(*local) : 0.0;
}

}  // namespace vx
