#ifndef VANTORIX_TESTING_FAKE_CLOCK_H_
#define VANTORIX_TESTING_FAKE_CLOCK_H_

#include <cstdint>
#include <string>

#include "platform/manual_clock.h"

namespace vx {

// The tests' name for the clock they move by hand.
class FakeClock : public ManualClock {
 public:
  using ManualClock::ManualClock;
  explicit FakeClock(const ManualClock& clock) : ManualClock(clock) {}
  // A clock in `zone` (an IANA name) at `unix_ms` milliseconds since 1970 UTC.
  static FakeClock InZone(std::string zone, int64_t unix_ms) {
    return FakeClock(ManualClock::InZone(std::move(zone), unix_ms));
  }
};

// 2002-04-14 10:05:30.000 style literal for tests.
LocalDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                 int millisecond = 0);

}  // namespace vx

#endif  // VANTORIX_TESTING_FAKE_CLOCK_H_
