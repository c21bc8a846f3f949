#ifndef VANTORIX_TESTING_FAKE_CLOCK_H_
#define VANTORIX_TESTING_FAKE_CLOCK_H_

#include "platform/clock.h"

namespace vx {

// A clock that stands still until the test moves it.
class FakeClock : public Clock {
 public:
  explicit FakeClock(LocalDateTime now) : now_(now) {}
  LocalDateTime Now() override { return now_; }
  void Set(LocalDateTime now) { now_ = now; }
  void AdvanceMilliseconds(int64_t ms) { now_ = now_.PlusMilliseconds(ms); }
  void AdvanceSeconds(int64_t seconds) { AdvanceMilliseconds(seconds * 1000); }

 private:
  LocalDateTime now_;
};

// 2002-04-14 10:05:30.000 style literal for tests.
LocalDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                 int millisecond = 0);

}  // namespace vx

#endif  // VANTORIX_TESTING_FAKE_CLOCK_H_
