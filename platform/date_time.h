#ifndef VANTORIX_PLATFORM_DATE_TIME_H_
#define VANTORIX_PLATFORM_DATE_TIME_H_

#include <cstdint>

namespace vx {

// A reading of the local wall clock, broken down as the scheduler uses it.
struct LocalDateTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  // 0 Sunday .. 6 Saturday.
  int DayOfWeek() const;
  // Days since 1970-01-01, for date differences.
  int64_t DayNumber() const;
  // Milliseconds since local midnight.
  int64_t MillisecondOfDay() const;
  // The same wall-clock reading moved by `ms` (calendar arithmetic, no time zone).
  LocalDateTime PlusMilliseconds(int64_t ms) const;

  static LocalDateTime FromDayNumber(int64_t day_number);

  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_DATE_TIME_H_
