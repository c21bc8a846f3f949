#ifndef VANTORIX_PLATFORM_LOCAL_TIME_H_
#define VANTORIX_PLATFORM_LOCAL_TIME_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform/date_time.h"

namespace vx {

// Conversions between instants (nanoseconds since 1970-01-01 00:00 UTC, as the file system keeps
// them) and wall-clock readings in the machine's time zone (TZ honoured).

// The local reading of an instant, to the millisecond (later digits are dropped).
// `utc_offset_minutes`, when given, receives the offset from UTC in force then.
LocalDateTime LocalTimeOf(int64_t unix_ns, int* utc_offset_minutes = nullptr);

// The same in the time zone `zone` (an IANA name such as "Europe/Berlin")
// instead of the machine's: for replaying another zone's daylight-saving
// changes. Sets TZ for the duration of the call, so only for single-threaded
// programs such as the tests.
LocalDateTime LocalTimeInZone(const std::string& zone, int64_t unix_ns, int* utc_offset_minutes);

// The instant a local reading names. A reading inside a daylight-saving gap is moved forward
// by the gap; in a repeated hour the time zone library picks one of the two instants. nullopt
// when the instant is out of range.
std::optional<int64_t> InstantOf(const LocalDateTime& local);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_LOCAL_TIME_H_
