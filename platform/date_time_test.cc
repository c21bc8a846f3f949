/*
 * Checks calendar arithmetic across day, month, year and leap-day borders, and the day numbering
 * against known dates.
 */
#include "platform/date_time.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"

namespace vx {
namespace {

TEST(LocalDateTimeTest, CalendarArithmetic) {
  struct Case {
    LocalDateTime start;
    int64_t ms;
    LocalDateTime expected;
  } cases[] = {
      {At(2002, 4, 14, 23, 59, 59, 999), 1, At(2002, 4, 15)},
      {At(2004, 2, 28, 12), 86'400'000, At(2004, 2, 29, 12)},  // leap year
      {At(2003, 2, 28, 12), 86'400'000, At(2003, 3, 1, 12)},
      {At(2002, 12, 31, 23, 59, 30), 45'000, At(2003, 1, 1, 0, 0, 15)},
      {At(2002, 3, 1, 0, 0, 0, 500), -1000, At(2002, 2, 28, 23, 59, 59, 500)},
  };
  for (const Case& c : cases) {
    // The day number of the start tells which row failed.
    EXPECT_EQ(c.start.PlusMilliseconds(c.ms), c.expected) << c.start.DayNumber();
  }
}

TEST(LocalDateTimeTest, DayOfWeekAndDayNumber) {
  EXPECT_EQ(At(2002, 4, 14).DayOfWeek(), 0);  // a Sunday
  EXPECT_EQ(At(2002, 4, 15).DayOfWeek(), 1);
  // Pins the origin of the numbering; the weekday checks above do not depend on it.
  EXPECT_EQ(At(1970, 1, 1).DayNumber(), 0);
  // A round trip through February 29 shows that the two conversions are inverse there.
  EXPECT_EQ(LocalDateTime::FromDayNumber(At(2024, 2, 29).DayNumber()), At(2024, 2, 29));
}

}  // namespace
}  // namespace vx
