/*
 * Checks the two readers of date texts against tables of good and bad input, and then against the
 * texts that the writers produce. Both tables share one case type, in which an absent date means
 * that the text must be refused.
 */
#include "logs/date_text.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_name.h"

namespace vx {
namespace {

struct DateCase {
  const char* what;
  const char* text;
  // The expected reading, or nullopt when the text must be refused.
  std::optional<LocalDateTime> date;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.what; }

class DateFromTextTest : public ::testing::TestWithParam<DateCase> {};

// Comparing optionals covers both kinds of row with one check: a refused text must give nullopt,
// and an accepted one the exact date.
TEST_P(DateFromTextTest, ReadsOnlyWholeDatesOfTheServiceFormat) {
  EXPECT_EQ(DateFromText(GetParam().text), GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateFromTextTest,
    ::testing::Values(DateCase{"a plain date", "2002-04-14", At(2002, 4, 14)},
                      DateCase{"the leap day of a leap year", "2004-02-29", At(2004, 2, 29)},
                      DateCase{"the leap day of another year", "2002-02-29", std::nullopt},
                      DateCase{"the 31st of a 30-day month", "2002-04-31", std::nullopt},
                      DateCase{"month 13", "2002-13-01", std::nullopt},
                      DateCase{"day 0", "2002-04-00", std::nullopt},
                      DateCase{"other separators", "2002/04/14", std::nullopt},
                      DateCase{"one-digit month", "2002-4-14", std::nullopt},
                      DateCase{"a time after the date", "2002-04-14 10:00", std::nullopt},
                      DateCase{"empty", "", std::nullopt}),
    NameFromWhat());

// The time of day is lost on the way: 23:59:59 is not part of the date text, so the reading is
// midnight of that day. The plain test may share the suite's name, as the table is registered with
// the prefix "Cases/".
TEST(DateFromTextTest, ReadsBackWhatDateTextWrites) {
  LocalDateTime day = At(1999, 12, 31);
  EXPECT_EQ(DateFromText(DateText(At(1999, 12, 31, 23, 59, 59))), day);
}

class DateTimeFromTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTimeFromTextTest, ReadsOnlyWholeReadingsOfTheServiceFormat) {
  EXPECT_EQ(DateTimeFromText(GetParam().text), GetParam().date);
}

// The two rows with hour 12 pin down the turn of the clock: 12:00:01 am is hour 0 and 12:30:00 pm
// stays hour 12. Hour 13 is refused even with pm.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeFromTextTest,
    ::testing::Values(DateCase{"a morning", "2002-04-14 10:05:30 am", At(2002, 4, 14, 10, 5, 30)},
                      DateCase{"an afternoon", "2002-04-14 01:00:00 pm", At(2002, 4, 14, 13, 0, 0)},
                      DateCase{"midnight", "2002-04-14 12:00:01 am", At(2002, 4, 14, 0, 0, 1)},
                      DateCase{"noon", "2002-04-14 12:30:00 pm", At(2002, 4, 14, 12, 30, 0)},
                      DateCase{"hour 13", "2002-04-14 13:00:00 pm", std::nullopt},
                      DateCase{"minute 60", "2002-04-14 10:60:00 am", std::nullopt},
                      DateCase{"no am or pm", "2002-04-14 10:05:30", std::nullopt},
                      DateCase{"a date alone", "2002-04-14", std::nullopt},
                      DateCase{"the status of a running service", "still active", std::nullopt}),
    NameFromWhat());

// Unlike the date alone, the full text keeps the time down to the second, so the value comes back
// unchanged.
TEST(DateTimeFromTextTest, ReadsBackWhatDateTimeTextWrites) {
  LocalDateTime t = At(1999, 12, 31, 23, 59, 59);
  EXPECT_EQ(DateTimeFromText(DateTimeText(t)), t);
}

}  // namespace
}  // namespace vx
