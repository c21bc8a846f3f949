#include "platform/clock.h"

#include <time.h>

#include "platform/local_time.h"

namespace vx {

LocalDateTime SystemClock::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return LocalTimeOf(int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec);
}

}  // namespace vx
