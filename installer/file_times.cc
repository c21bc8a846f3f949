/*
 * Converts UTC to packed local seconds in 64-bit arithmetic, range-checked before narrowing.
 */
#include "installer/file_times.h"

#include <limits>

namespace vx {

int64_t LocalTimeBiasSeconds(time_t now) {
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return 0;
  // tm_gmtoff is positive east of Greenwich, hence the minus.
  return -int64_t{local.tm_gmtoff};
}

int32_t UtcToPackedTime(int64_t utc, int64_t bias_seconds) {
  const int64_t packed = utc - bias_seconds;
  if (packed <= 0 || packed > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(packed);
}

}  // namespace vx
