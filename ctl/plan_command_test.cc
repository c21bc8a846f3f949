/*
 * Checks the planned starts against lists worked out by hand, and then the command and the time
 * parser around them. Each table case fills a fresh StoreFixture with its jobs, calls PlanStarts
 * for a number of seconds from a given time and compares the starts as text. The tests after the
 * table run PlanCommand on a one-job store, where the planning must leave no trace, and feed
 * ParsePlanFrom good and bad times.
 */
#include "ctl/plan_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ctl/reg_commands.h"
#include "logs/date_text.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/test_name.h"

namespace vx {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// The store and the stretch of time for one plan. Each entry of jobs is a job name with the values
// to set on it, and seconds is the length of the stretch counted from the start time.
struct PlanCase {
  const char* what;
  std::vector<std::pair<std::string, Values>> jobs;
  LocalDateTime from;
  int64_t seconds;
  // Hand-computed: "date time<TAB>job<TAB>why".
  std::vector<std::string> starts;
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.what; }

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, StartsAsComputedByHand) {
  const PlanCase& c = GetParam();
  StoreFixture fixture;
  for (const auto& [name, values] : c.jobs) {
    // Every job gets a program here, so the cases list only the values that matter to the
    // schedule.
    fixture.AddJob(name, {{"sProgram", "/bin/true"}});
    for (const auto& [value, text] : values) fixture.Set("TimedJobs\\" + name, {{value, text}});
  }
  std::vector<PlannedStart> starts;
  std::string error;
  ASSERT_TRUE(PlanStarts(fixture.home(), &fixture.hives(), c.from, c.seconds, &starts, &error))
      << error;
  // The lines have the same form as PlanCommand's plain output. Comparing the whole list checks
  // the order too, and a start too many fails like a missing one.
  std::vector<std::string> lines;
  for (const PlannedStart& start : starts) {
    lines.push_back(DateTimeText(start.at) + "\t" + start.job + "\t" + start.why);
  }
  EXPECT_EQ(lines, c.starts);
}

// The stretches reach past the expected starts, so that a missing start means something. Three
// days from March 5 include the 6th, which only the exclusion removes. The quarter-hour case runs
// from 7:30 to 9:30, so 9:15 would fit if the latest start of 9:00 did not stop it. In the
// run-late case 10:10 lies within the 30 minutes after 10:00. January 30, 2024 is a Tuesday, and
// the mask 0001100, counted from Sunday, has its ones at Wednesday and Thursday, the 31st and the
// 1st.
INSTANTIATE_TEST_SUITE_P(
    Schedules, PlanTest,
    ::testing::Values(
        PlanCase{"fixed time over three days with a date exclusion",
                 {{"Daily", {{"iHour", "10"}, {"bExclDates", "1"}, {"sExcl0", "2024/03/06"}}}},
                 At(2024, 3, 5),
                 3 * 86400,
                 {"2024-03-05 10:00:00 am\tDaily\tfixed time",
                  "2024-03-07 10:00:00 am\tDaily\tfixed time"}},
        PlanCase{"the last day of February 2024 is the 29th",
                 {{"MonthEnd", {{"iFrequency", "7"}, {"iHour", "12"}}}},
                 At(2024, 2, 28),
                 2 * 86400,
                 {"2024-02-29 12:00:00 pm\tMonthEnd\tfixed time"}},
        PlanCase{"the last day of February 2100 is the 28th",
                 {{"MonthEnd", {{"iFrequency", "7"}, {"iHour", "12"}}}},
                 At(2100, 2, 28),
                 2 * 86400,
                 {"2100-02-28 12:00:00 pm\tMonthEnd\tfixed time"}},
        PlanCase{"every 15 minutes inside an earliest and latest start",
                 {{"Quarter",
                   {{"iCustomTimeType", "3"},
                    {"iCustomTimeHourMin", "15"},
                    {"bCustStartFlag", "1"},
                    {"iCustStartHr", "8"},
                    {"iCustStartMin", "0"},
                    {"bCustEndFlag", "1"},
                    {"iCustEndHr", "9"},
                    {"iCustEndMin", "0"}}}},
                 At(2024, 3, 5, 7, 30),
                 2 * 3600,
                 {"2024-03-05 08:00:00 am\tQuarter\ttime window opened",
                  "2024-03-05 08:15:00 am\tQuarter\tevery 15 minutes",
                  "2024-03-05 08:30:00 am\tQuarter\tevery 15 minutes",
                  "2024-03-05 08:45:00 am\tQuarter\tevery 15 minutes",
                  "2024-03-05 09:00:00 am\tQuarter\tevery 15 minutes"}},
        // The fixture's store has no bNewJobsToRead, which reads as a pending
        // change signal: the first pass rebuilds the list and ends there.
        PlanCase{"run late after a start in the middle of the allowance",
                 {{"Late", {{"iHour", "10"}, {"iRunLate", "30"}}}},
                 At(2024, 3, 5, 10, 10),
                 3600,
                 {"2024-03-05 10:10:02 am\tLate\trun late"}},
        PlanCase{
            "a weekday mask across a month end",
            {{"WedThu", {{"iFrequency", "4"}, {"sFrequency Data", "0001100"}, {"iHour", "9"}}}},
            At(2024, 1, 30),
            3 * 86400,
            {"2024-01-31 09:00:00 am\tWedThu\tfixed time",
             "2024-02-01 09:00:00 am\tWedThu\tfixed time"}},
        // The program ends at the next pass (10:00:01); its post-job action makes
        // the request, served in the same pass.
        PlanCase{"a job chained after success starts on request",
                 {{"First",
                   {{"iHour", "10"}, {"iPostSuccessCode", "1"}, {"sPostSuccessFile", "Second"}}},
                  {"Second", {{"iCustomTimeType", "5"}}}},
                 At(2024, 3, 5, 9, 59),
                 120,
                 {"2024-03-05 10:00:00 am\tFirst\tfixed time",
                  "2024-03-05 10:00:01 am\tSecond\tstart request"}}),
    NameFromWhat());

TEST(PlanCommandTest, SaysWhatItAssumesAndNeverWritesTheStore) {
  StoreFixture fixture;
  fixture.AddJob("Daily", {{"sProgram", "/bin/true"}, {"iHour", "10"}});
  std::ostringstream out, err;
  // The 120 seconds from 9:59 end at 10:01, so the 10:00 start is the only one of the job in
  // reach. An empty job name asks for all jobs.
  ASSERT_EQ(PlanCommand(fixture.home(), &fixture.hives(), At(2024, 3, 5, 9, 59), 120, "", false,
                        out, err),
            kExitOk)
      << err.str();
  // The whole output is compared, so the note must be the first line and nothing may follow the
  // one start.
  EXPECT_EQ(out.str(), std::string(kPlanNote) + "\n2024-03-05 10:00:00 am\tDaily\tfixed time\n");
  // Neither the job nor the service may have gained a record of a last start from the planning.
  EXPECT_EQ(fixture.Get("TimedJobs\\Daily", "sLastStartDate"), "<missing>");
  EXPECT_EQ(fixture.Get("NT Service", "sLastStart"), "<missing>");
}

TEST(PlanCommandTest, ReadsItsStartTime) {
  LocalDateTime from;
  // 2024 is a leap year, so this is the last second of a day that exists; the same day in 2023
  // must be refused.
  ASSERT_TRUE(ParsePlanFrom("2024-02-29 23:59:59", &from));
  EXPECT_EQ(from, At(2024, 2, 29, 23, 59, 59));
  EXPECT_FALSE(ParsePlanFrom("2023-02-29 10:00:00", &from));
  // Hours run from 0 to 23, so midnight cannot be written as 24:00:00.
  EXPECT_FALSE(ParsePlanFrom("2024-02-28 24:00:00", &from));
  // A date alone fills only three of the six fields; the time has no default.
  EXPECT_FALSE(ParsePlanFrom("2024-02-28", &from));
}

}  // namespace
}  // namespace vx
