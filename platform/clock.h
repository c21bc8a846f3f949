#ifndef VANTORIX_PLATFORM_CLOCK_H_
#define VANTORIX_PLATFORM_CLOCK_H_

#include "platform/date_time.h"

namespace vx {

// Every reading of the time of day goes through a Clock, so that tests replay
// any date and time pass by pass (testing/fake_clock.h).
class Clock {
 public:
  virtual ~Clock() = default;
  // The local wall-clock time now.
  virtual LocalDateTime Now() = 0;
};

// The machine's wall clock in the local time zone (CLOCK_REALTIME, so that
// faketime moves it too).
class SystemClock : public Clock {
 public:
  LocalDateTime Now() override;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_CLOCK_H_
