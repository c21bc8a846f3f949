/*
 * Checks the exact words ScheduleInWords gives for the stored values of one job. Each row of the
 * table lists the values that differ from a plain job and the sentence expected; a single
 * parameterised test writes them over a fresh job, opens the store and compares the whole string.
 * The rows run from start times through windows and days to jobs that never start. Since the
 * comparison is exact, a change of wording, order or punctuation in the sentences has to be made
 * in the table as well.
 */
#include "scheduling/schedule_words.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "testing/store_fixture.h"
#include "testing/test_name.h"

namespace vx {
namespace {

// A row lists only what it changes. Any value it leaves out keeps what AddJob wrote or, when
// nothing is stored, the default its reader supplies.
struct WordsCase {
  // Printed by PrintTo for the row, so it should say what sets the row apart from its neighbours.
  const char* what;
  // Numbers and flags are given as text, the form in which the store holds them. For iFrequency 4
  // the mask in "sFrequency Data" begins with Sunday: 0101010 marks positions 1, 3 and 5, which
  // are Monday, Wednesday and Friday, and 1000001 marks the two weekend days.
  std::vector<std::pair<std::string, std::string>> values;
  // Seconds are said only when they are not zero, so 07:15:00 becomes 07:15 while 12:00:30 stays
  // whole. A list of times names the first six and counts the rest: eight times end in "and 2
  // more".
  const char* words;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of WordsCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.what; }

class ScheduleWordsTest : public ::testing::TestWithParam<WordsCase> {};

// The body knows nothing of the kinds of schedule, so a new kind needs a new row and no new code.
TEST_P(ScheduleWordsTest, SaysWhenTheJobRuns) {
  const WordsCase& c = GetParam();
  // Built anew for each row, so that no value of one row is left over in the next.
  StoreFixture fixture;
  // AddJob writes iFrequency 1 (every day); a case may write another.
  fixture.AddJob("Job");
  for (const auto& [name, value] : c.values) fixture.Set("TimedJobs\\Job", {{name, value}});
  // The store is opened at the root, so the section has to carry the job group key "TimedJobs" as
  // well as the job's name. It is a named variable because ScheduleInWords takes it by non-const
  // reference.
  TBrellRegIniFile store(fixture.source(), kRootKey);
  EXPECT_EQ(ScheduleInWords(store, "TimedJobs\\Job"), c.words);
}

using V = std::vector<std::pair<std::string, std::string>>;

// With iFrequency 8 the first digit picks the week and the second the weekday, Sunday being 0: 12
// is the second Tuesday, 35 the last Friday, and 72, whose 7 picks no single week, every Tuesday.
// An iFrequency of 12 falls back to every day, but an iCustomTimeType of 9 means never. A missing
// interval counts as 0 and also means never. Type 5 looks at no days, so iFrequency 0 still gives
// "on demand". The last argument makes the test names, which gtest requires to be unique in the
// suite.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ScheduleWordsTest,
    ::testing::Values(
        // The start times.
        WordsCase{"a fixed time every day", V{{"iHour", "2"}, {"iMin", "30"}},
                  "every day at 02:30"},
        WordsCase{"a fixed time with seconds", V{{"iHour", "23"}, {"iMin", "5"}, {"iSec", "9"}},
                  "every day at 23:05:09"},
        WordsCase{
            "listed times",
            V{{"iCustomTimeType", "2"}, {"sCustomTime0", "07:15:00"}, {"sCustomTime1", "12:00:30"}},
            "every day at 07:15 and 12:00:30"},
        WordsCase{"a long list is cut",
                  V{{"iCustomTimeType", "2"},
                    {"sCustomTime0", "01:00:00"},
                    {"sCustomTime1", "02:00:00"},
                    {"sCustomTime2", "03:00:00"},
                    {"sCustomTime3", "04:00:00"},
                    {"sCustomTime4", "05:00:00"},
                    {"sCustomTime5", "06:00:00"},
                    {"sCustomTime6", "07:00:00"},
                    {"sCustomTime7", "08:00:00"}},
                  "every day at 01:00, 02:00, 03:00, 04:00, 05:00, 06:00 and 2 more"},
        WordsCase{"listed minutes",
                  V{{"iCustomTimeType", "1"}, {"sCustomTime0", "0"}, {"sCustomTime1", "30"}},
                  "at minutes 0 and 30 past every hour"},
        WordsCase{"every N minutes", V{{"iCustomTimeType", "3"}, {"iCustomTimeHourMin", "15"}},
                  "every 15 minutes"},
        WordsCase{"every minute", V{{"iCustomTimeType", "3"}, {"iCustomTimeHourMin", "1"}},
                  "every minute"},
        WordsCase{"every N seconds in a window",
                  V{{"iCustomTimeType", "6"},
                    {"iCustomTimeHourMin", "10"},
                    {"bCustStartFlag", "1"},
                    {"iCustStartHr", "8"},
                    {"bCustEndFlag", "1"},
                    {"iCustEndHr", "18"}},
                  "every 10 seconds from 08:00 to 18:00"},
        WordsCase{"a latest start and a pause",
                  V{{"iCustomTimeType", "3"},
                    {"iCustomTimeHourMin", "5"},
                    {"bCustEndFlag", "1"},
                    {"iCustEndHr", "17"},
                    {"iCustEndMin", "30"},
                    {"bCustPauseFlag", "1"},
                    {"iCustPauseStartHr", "12"},
                    {"iCustPauseEndHr", "13"}},
                  "every 5 minutes until 17:30, not between 12:00 and 13:00"},
        WordsCase{"minutes after the service starts, once a day",
                  V{{"iCustomTimeType", "4"}, {"iCustomTimeHourMin", "3"}, {"bCalOption1", "1"}},
                  "3 minutes after the service starts, at most once a day"},
        WordsCase{"on demand ignores the days", V{{"iCustomTimeType", "5"}, {"iFrequency", "0"}},
                  "on demand"},
        // The days.
        WordsCase{
            "weekdays from a mask",
            V{{"iHour", "2"}, {"iMin", "30"}, {"iFrequency", "4"}, {"sFrequency Data", "0111110"}},
            "weekdays at 02:30"},
        WordsCase{"weekend days after an interval",
                  V{{"iCustomTimeType", "3"},
                    {"iCustomTimeHourMin", "5"},
                    {"iFrequency", "4"},
                    {"sFrequency Data", "1000001"}},
                  "every 5 minutes on weekends"},
        WordsCase{"some weekdays",
                  V{{"iHour", "6"}, {"iFrequency", "4"}, {"sFrequency Data", "0101010"}},
                  "on Mondays, Wednesdays and Fridays at 06:00"},
        WordsCase{"a full mask is every day",
                  V{{"iHour", "6"}, {"iFrequency", "4"}, {"sFrequency Data", "1111111"}},
                  "every day at 06:00"},
        WordsCase{"odd days", V{{"iHour", "6"}, {"iFrequency", "2"}},
                  "on odd days of the month at 06:00"},
        WordsCase{"even days", V{{"iHour", "6"}, {"iFrequency", "3"}},
                  "on even days of the month at 06:00"},
        WordsCase{"listed dates",
                  V{{"iHour", "9"},
                    {"iFrequency", "5"},
                    {"sFreq0", "2026/12/24"},
                    {"sFreq1", "2026/12/31"}},
                  "on 2026/12/24 and 2026/12/31 at 09:00"},
        WordsCase{"days of the month",
                  V{{"iHour", "9"},
                    {"iFrequency", "6"},
                    {"sFreq0", "1"},
                    {"sFreq1", "2"},
                    {"sFreq2", "3"},
                    {"sFreq3", "11"},
                    {"sFreq4", "22"}},
                  "on the 1st, 2nd, 3rd, 11th and 22nd of the month at 09:00"},
        WordsCase{"the last day", V{{"iHour", "23"}, {"iFrequency", "7"}},
                  "on the last day of the month at 23:00"},
        WordsCase{"the second Tuesday",
                  V{{"iHour", "4"}, {"iFrequency", "8"}, {"sFrequency Data", "12"}},
                  "on the second Tuesday of the month at 04:00"},
        WordsCase{"the last Friday",
                  V{{"iHour", "4"}, {"iFrequency", "8"}, {"sFrequency Data", "35"}},
                  "on the last Friday of the month at 04:00"},
        WordsCase{"any other week is every such weekday",
                  V{{"iHour", "4"}, {"iFrequency", "8"}, {"sFrequency Data", "72"}},
                  "on Tuesdays at 04:00"},
        WordsCase{"every N days from a start",
                  V{{"iHour", "4"},
                    {"iFrequency", "9"},
                    {"sFrequency Data", "2024-01-01"},
                    {"sFreq0", "7"}},
                  "every 7 days from 2024/01/01 at 04:00"},
        WordsCase{"another rule is every day", V{{"iHour", "4"}, {"iFrequency", "12"}},
                  "every day at 04:00"},
        WordsCase{"excluded dates",
                  V{{"iHour", "4"}, {"bExclDates", "1"}, {"bGlobalDateExclude", "1"}},
                  "every day at 04:00, except on its own and the group's excluded dates"},
        // What never starts says why.
        WordsCase{"no days", V{{"iHour", "4"}, {"iFrequency", "0"}}, "never (no days chosen)"},
        WordsCase{"an empty mask", V{{"iFrequency", "4"}, {"sFrequency Data", "0000000"}},
                  "never (no weekday marked)"},
        WordsCase{"every N days without a start", V{{"iFrequency", "9"}, {"sFreq0", "7"}},
                  "never (no start date)"},
        WordsCase{"no interval", V{{"iCustomTimeType", "6"}}, "never (every 0 seconds)"},
        WordsCase{"no times listed", V{{"iCustomTimeType", "2"}}, "never (no times listed)"},
        WordsCase{"an unknown time type", V{{"iCustomTimeType", "9"}},
                  "never (custom time type 9)"}),
    NameFromWhat());

}  // namespace
}  // namespace vx
