#ifndef VANTORIX_TESTING_FAKE_CLOCK_H_
#define VANTORIX_TESTING_FAKE_CLOCK_H_

#include "platform/manual_clock.h"

namespace vx {

// The tests' name for the clock they move by hand.
class FakeClock : public ManualClock {
 public:
  using ManualClock::ManualClock;
};

// 2002-04-14 10:05:30.000 style literal for tests.
LocalDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                 int millisecond = 0);

}  // namespace vx

#endif  // VANTORIX_TESTING_FAKE_CLOCK_H_
