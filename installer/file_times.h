#ifndef VANTORIX_INSTALLER_FILE_TIMES_H_
#define VANTORIX_INSTALLER_FILE_TIMES_H_

#include <cstdint>
#include <ctime>

namespace vx {

// Packed file times are seconds since 1970 counted in local time. Both the
// packer and the stub convert with the local-time bias (UTC minus local time)
// in force when they run, read once per run, as the Windows tools that made
// such payloads did; a file packed and extracted on opposite sides of a
// daylight-saving change therefore comes out one hour off.

// UTC minus local time at `now`, in seconds (positive west of Greenwich,
// including the daylight offset when daylight time is in force).
int64_t LocalTimeBiasSeconds(time_t now);

// The UTC time of a packed time, which must be > 0.
inline int64_t PackedTimeToUtc(int32_t packed, int64_t bias_seconds) {
  return int64_t{packed} + bias_seconds;
}

// The packed time of a UTC time; 0 ("keep the time of writing") when the
// result is not a positive 32-bit value.
int32_t UtcToPackedTime(int64_t utc, int64_t bias_seconds);

}  // namespace vx

#endif  // VANTORIX_INSTALLER_FILE_TIMES_H_
