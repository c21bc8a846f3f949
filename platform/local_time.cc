/*
 * Converts between nanosecond instants and wall-clock readings through the C library, whose zone
 * comes from TZ. LocalTimeInZone swaps TZ around a call to LocalTimeOf and then puts the former
 * state back; InstantOf goes the other way with mktime.
 */
#include "platform/local_time.h"

#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "platform/file_info_internal.h"

namespace vx {

LocalDateTime LocalTimeOf(int64_t unix_ns, int* utc_offset_minutes) {
  timespec instant = TimespecOf(unix_ns);
  tm local{};
  localtime_r(&instant.tv_sec, &local);
  LocalDateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.millisecond = static_cast<int>(instant.tv_nsec / 1'000'000);
  // tm_gmtoff is in seconds east of UTC: 7200 gives 120.
  if (utc_offset_minutes != nullptr) *utc_offset_minutes = static_cast<int>(local.tm_gmtoff / 60);
  return t;
}

LocalDateTime LocalTimeInZone(const std::string& zone, int64_t unix_ns, int* utc_offset_minutes) {
  const char* saved = getenv("TZ");
  // A copy is needed because setenv may invalidate the pointer from getenv. No value means TZ was
  // unset, which is not the same as an empty TZ.
  std::optional<std::string> previous;
  if (saved != nullptr) previous = saved;
  setenv("TZ", zone.c_str(), 1);
  tzset();
  LocalDateTime t = LocalTimeOf(unix_ns, utc_offset_minutes);
  if (previous) {
    setenv("TZ", previous->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  return t;
}

std::optional<int64_t> InstantOf(const LocalDateTime& local) {
  tm broken{};
  broken.tm_year = local.year - 1900;
  broken.tm_mon = local.month - 1;
  broken.tm_mday = local.day;
  broken.tm_hour = local.hour;
  broken.tm_min = local.minute;
  broken.tm_sec = local.second;
  // -1 leaves it to mktime to find out whether daylight-saving time applies to this reading.
  broken.tm_isdst = -1;
  errno = 0;
  time_t seconds = mktime(&broken);
  // -1 is also the valid instant 1969-12-31 23:59:59 UTC; errno tells the two apart.
  if (seconds == static_cast<time_t>(-1) && errno != 0) return std::nullopt;
  // Keeps the multiplication below within 64 bits; the one second taken off leaves room for the
  // milliseconds.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1'000'000'000 - 1;
  if (seconds > kLimit || seconds < -kLimit) return std::nullopt;
  return static_cast<int64_t>(seconds) * 1'000'000'000 + int64_t{local.millisecond} * 1'000'000;
}

}  // namespace vx
