/*
 * Checks AgeExclusion against a fixed today, midnight of 14 April 2002, with both file times
 * turned into days by DaysSince1899 first. Each case gives one creation time, one last-write time
 * and the two limits, and expects either no line or the exact debug text. The cases sit on the
 * edges of the filters, a minute or a midnight apart, where a wrong comparison would show.
 */
#include "jobs/files/age_filter.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "jobs/files/file_dates.h"
#include "testing/fake_clock.h"
#include "testing/test_name.h"

namespace vx {
namespace {

struct Case {
  const char* what;
  LocalDateTime created;
  LocalDateTime modified;
  int new_days;
  int old_days;
  // Empty when the file stays selected.
  const char* line;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's description in a
// failure instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class AgeFilterTest : public ::testing::TestWithParam<Case> {};

TEST_P(AgeFilterTest, SelectsOrExcludes) {
  const Case& c = GetParam();
  double today = DaysSince1899(At(2002, 4, 14));
  std::optional<std::string> line = AgeExclusion("a.txt", today, DaysSince1899(c.created),
                                                 DaysSince1899(c.modified), c.new_days, c.old_days);
  // nullopt becomes an empty string, so one comparison covers files that stay and files that are
  // left out.
  EXPECT_EQ(line.value_or(""), c.line);
}

// The printed ages are rounded, the comparison is not: 23:59 yesterday is 1/1440 of a day old,
// prints as 0.00 and is still more than the limit of 0. Likewise 7 April 23:59 prints as 6.00 but
// lies beyond 6. For old 3, midnight of 12 April is exactly 2 days old and so not old enough.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgeFilterTest,
    ::testing::Values(
        Case{"filters off", At(1990, 1, 1), At(1990, 1, 1), 0, 0, ""},
        Case{"limits below 0 are off", At(2002, 4, 14, 9), At(2002, 4, 14, 9), -1, -3, ""},
        Case{"new 1 keeps a file created yesterday and modified at 00:01 today",
             At(2002, 4, 13, 12), At(2002, 4, 14, 0, 1), 1, 0, ""},
        Case{"new 1 excludes a file created and modified yesterday at 23:59",
             At(2002, 4, 13, 23, 59), At(2002, 4, 13, 23, 59), 1, 0,
             "Debug: . Excluding file: a.txt created:     0.00 modified:     0.00 date compare: "
             "0"},
        Case{"new 7 keeps a file written at midnight six days ago", At(2002, 3, 15), At(2002, 4, 8),
             7, 0, ""},
        Case{"new 7 excludes one written a minute before", At(2002, 3, 15), At(2002, 4, 7, 23, 59),
             7, 0,
             "Debug: . Excluding file: a.txt created:    30.00 modified:     6.00 date compare: "
             "6"},
        Case{"old 3 excludes a file whose both times lie on or after the day before yesterday",
             At(2002, 4, 12), At(2002, 4, 13, 8), 0, 3,
             "Debug: . Excluding file: a.txt created:     2.00 modified:     0.67 date compare: "
             "2"},
        Case{"old 3 keeps a file created today but last written a week ago", At(2002, 4, 14, 9),
             At(2002, 4, 7, 10), 0, 3, ""},
        Case{"old 3 shows negative ages of times after midnight", At(2002, 4, 14, 12),
             At(2002, 4, 14, 18), 0, 3,
             "Debug: . Excluding file: a.txt created:    -0.50 modified:    -0.75 date compare: "
             "2"},
        Case{"the old filter is tested after the new one passed", At(2002, 4, 13), At(2002, 4, 13),
             10, 3,
             "Debug: . Excluding file: a.txt created:     1.00 modified:     1.00 date compare: "
             "2"}),
    NameFromWhat());

}  // namespace
}  // namespace vx
