#ifndef VANTORIX_PLATFORM_MANUAL_CLOCK_H_
#define VANTORIX_PLATFORM_MANUAL_CLOCK_H_

#include <cstdint>

#include "platform/clock.h"

namespace vx {

// A clock that stands still until its owner moves it: tests replay a day pass
// by pass with it, and `vxctl plan` runs the scheduler over days in seconds.
class ManualClock : public Clock {
 public:
  explicit ManualClock(LocalDateTime now) : now_(now) {}
  LocalDateTime Now() override { return now_; }
  void Set(LocalDateTime now) { now_ = now; }
  void AdvanceMilliseconds(int64_t ms) { now_ = now_.PlusMilliseconds(ms); }
  void AdvanceSeconds(int64_t seconds) { AdvanceMilliseconds(seconds * 1000); }

 private:
  LocalDateTime now_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_MANUAL_CLOCK_H_
