#ifndef VANTORIX_RUNTIME_IDLE_TIME_H_
#define VANTORIX_RUNTIME_IDLE_TIME_H_

#include <cstdint>

#include "platform/date_time.h"

namespace vx {

// Minutes from the idle reference to `now` as the watchdog and the minute
// marker count them: days times 1440.1 (not 1440), truncated, as an unsigned
// 32-bit number. The reference starts at day zero (1899-12-30), so the first
// idle test after start succeeds.
uint32_t IdleMinutes(const LocalDateTime& reference, const LocalDateTime& now);

}  // namespace vx

#endif  // VANTORIX_RUNTIME_IDLE_TIME_H_
