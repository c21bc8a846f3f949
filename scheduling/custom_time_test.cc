/*
 * Runs CustomTimeDue against a real store fixture with one job in slot 0. Job() writes the stored
 * values and fills the table record, Due() asks about a given moment, and the tests change the
 * returned record in place to play the part of the tick and the job loop. Due() passes no clock
 * jumps, so the cases cover ordinary passes: lists, run-late allowance, counters, minutes after
 * start, the once-per-day option and debug output.
 */
#include "scheduling/custom_time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/brell_reg_ini_file.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One job of the default group in slot 0, debug logging on.
class CustomTimeTest : public ::testing::Test {
 protected:
  // The source is set before the LogWriter is built from it. Debug output is enabled both in the
  // settings and in the stored bSaveDebug value, so that only minute_pass decides in most tests.
  CustomTimeTest() : clock_(At(2002, 4, 15, 10, 5, 30)), context_(&clock_, fixture_.home()) {
    context_.source = fixture_.source();
    context_.log = LogWriter(context_.source, &clock_, fixture_.home());
    context_.settings.log_debug_info = true;
    context_.log.SetStartSettings("", true);
    fixture_.Set("Config", {{"bSaveDebug", "1"}});
  }
  // Stores the job and loads its record as the list rebuild would.
  TList& Job(int32_t type, std::initializer_list<std::pair<std::string, std::string>> values = {}) {
    // Some tests call Job() several times; erasing the key first keeps list entries or a last end
    // date of the previous call from leaking into the next case.
    TBrellRegIniFile(context_.source, context_.JobGroupKey()).EraseKey("Job");
    fixture_.AddJob("Job", {{"iCustomTimeType", std::to_string(type)}});
    fixture_.Set("TimedJobs\\Job", values);
    context_.table.ClearSlot(0);
    TList& record = context_.table[0];
    record.JobName = "Job";
    record.CustomTimeType = type;
    // Counters start at -1, so the first raise brings them to 0 and the first due moment comes one
    // step later than the interval.
    record.MinuteCounter = -1;
    record.SecondCounter = -1;
    // CustomTimeDue requires the slot to be below the table's count.
    context_.table.set_count(1);
    return record;
  }
  bool Due(const LocalDateTime& now, int32_t service_minutes = 10, bool minute_pass = false) {
    return CustomTimeDue(context_, 0, now, minute_pass, service_minutes);
  }
  // The log is read whole and grows through a test, so a check that a line is absent must look for
  // text no earlier step has written.
  std::string DebugLog() { return ReadWholeFile(fixture_.home() + "/log/vxdebug.log"); }

  // Declaration order matters: context_ is built from the clock's address and the fixture's home,
  // so both must exist before it.
  StoreFixture fixture_;
  FakeClock clock_;
  ServiceContext context_;
};

TEST_F(CustomTimeTest, MinuteListIsDueOnceInEachListedMinute) {
  // The list names minutes without an hour, so 10:00, 23:30 and 00:00 all match, from second 0 to
  // second 59. Due() starts nothing, so StartedThisMinute stays false during the loop.
  TList& job = Job(1, {{"sCustomTime0", "0"}, {"sCustomTime1", "30"}});
  struct Case {
    int hour, minute, second;
    bool due;
  } cases[] = {
      {10, 0, 0, true}, {10, 0, 59, true}, {23, 30, 12, true},
      {0, 0, 5, true},  {10, 1, 0, false}, {10, 29, 59, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Due(At(2002, 4, 15, c.hour, c.minute, c.second)), c.due)
        << c.hour << ":" << c.minute << ":" << c.second;
  }
  // Once the run of this minute has ended, the rest of the minute is quiet.
  job.StartedThisMinute = true;
  EXPECT_FALSE(Due(At(2002, 4, 15, 10, 30, 40)));
}

TEST_F(CustomTimeTest, ListEndsAtTheFirstEmptyEntryAndSkipsEntriesThatAreNotNumbers) {
  Job(1, {{"sCustomTime0", "half"}, {"sCustomTime1", "30x"}, {"sCustomTime2", "30"}});
  EXPECT_TRUE(Due(At(2002, 4, 15, 10, 30, 0)));
  // Entry 2 sits behind the empty entry 1 and is never reached, so minute 30 is not due.
  Job(1, {{"sCustomTime0", "5"}, {"sCustomTime1", ""}, {"sCustomTime2", "30"}});
  EXPECT_TRUE(Due(At(2002, 4, 15, 10, 5, 0)));
  EXPECT_FALSE(Due(At(2002, 4, 15, 10, 30, 0)));
}

TEST_F(CustomTimeTest, ListHolds999EntriesAndNoMore) {
  Job(1);
  HiveDatabase& hklm = *fixture_.hives().Get(Hive::kLocalMachine);
  const std::string key = std::string(kRootKey) + "\\TimedJobs\\Job";
  auto entry = [&](int n, const char* minute) {
    // The value is written as raw registry data, so the terminating null is added by hand.
    hklm.WriteValue(
        key, RegValue{"sCustomTime" + std::to_string(n), kRegSz, std::string(minute) + '\0'});
  };
  ASSERT_TRUE(hklm.BeginBatch());
  // The filler minute 59 matches neither tested time, so the walk has to reach the end: entry 998
  // is the last one read, and entry 999 lies past the limit.
  for (int n = 0; n < 998; ++n) entry(n, "59");
  entry(998, "15");
  entry(999, "20");
  ASSERT_TRUE(hklm.EndBatch(true));
  EXPECT_TRUE(Due(At(2002, 4, 15, 10, 15, 0)));
  EXPECT_FALSE(Due(At(2002, 4, 15, 10, 20, 0)));
}

TEST_F(CustomTimeTest, TimeListToTheSecondOrWithinTheRunLateAllowance) {
  TList& job = Job(2, {{"sCustomTime0", "18:00:00"}, {"sCustomTime1", "07:15:00"}});
  EXPECT_TRUE(Due(At(2002, 4, 15, 7, 15, 0)));
  EXPECT_FALSE(Due(At(2002, 4, 15, 7, 15, 1)));

  // Changing the record is enough, as RunLate is taken from the table. Ten minutes from 07:15 last
  // to the end of 07:25, and from 18:00 to the end of 18:10; a time before the entry never counts
  // as late.
  job.RunLate = 10;
  struct Case {
    int hour, minute, second;
    bool due;
  } cases[] = {
      {7, 15, 0, true},  {7, 15, 1, true},   {7, 20, 30, true},  {7, 25, 59, true},
      {7, 26, 0, false}, {7, 10, 0, false},  {7, 14, 59, false}, {18, 0, 0, true},
      {18, 10, 0, true}, {18, 11, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Due(At(2002, 4, 15, c.hour, c.minute, c.second)), c.due)
        << c.hour << ":" << c.minute << ":" << c.second;
  }
}

TEST_F(CustomTimeTest, TimeEntriesNotOfTheFormHhMmSsNeverMatch) {
  for (const char* entry :
       {"7:15:00", "07:15", "07:15:00pm", "ab:cd:ef", "07:75:00", "24:00:00", " 7:15:00"}) {
    TList& job = Job(2, {{"sCustomTime0", entry}});
    // The allowance widens the chance of a wrong match. At 08:15 it would expose 07:75:00 if the
    // extra minutes were carried into the next hour.
    job.RunLate = 30;
    EXPECT_FALSE(Due(At(2002, 4, 15, 7, 15, 0))) << entry;
    EXPECT_FALSE(Due(At(2002, 4, 15, 8, 15, 0))) << entry;
  }
}

TEST_F(CustomTimeTest, EveryFiveMinutesFirstAtTheSixthMinuteChange) {
  TList& job = Job(3, {{"iCustomTimeHourMin", "5"}});
  std::vector<int> due_at;
  for (int change = 1; change <= 16; ++change) {
    // What the tick and the job loop do around the test.
    ++job.MinuteCounter;
    // Raised from -1, the counter is 5 at change 6. The reset to 0 then makes each further wait
    // exactly five changes: 11 and 16.
    if (Due(At(2002, 4, 15, 10, 5 + change, 0))) {
      due_at.push_back(change);
      job.MinuteCounter = 0;
    }
  }
  EXPECT_EQ(due_at, (std::vector<int>{6, 11, 16}));
}

TEST_F(CustomTimeTest, EveryNSecondsByTheSecondCounter) {
  // The same count in seconds: the counter reaches 3 at pass 4, and after each reset again three
  // passes later.
  TList& job = Job(6, {{"iCustomTimeHourMin", "3"}});
  std::vector<int> due_at;
  for (int pass = 1; pass <= 10; ++pass) {
    ++job.SecondCounter;
    if (Due(At(2002, 4, 15, 10, 5, pass))) {
      due_at.push_back(pass);
      job.SecondCounter = 0;
    }
  }
  EXPECT_EQ(due_at, (std::vector<int>{4, 7, 10}));
}

TEST_F(CustomTimeTest, MinutesAfterStartOnlyAtThatMinute) {
  // N = 2 is due at service minute 3 only; minute 4 shows that a missed minute is not made up.
  TList& job = Job(4, {{"iCustomTimeHourMin", "2"}});
  const LocalDateTime now = At(2002, 4, 15, 10, 5, 30);
  EXPECT_FALSE(Due(now, 2));
  EXPECT_TRUE(Due(now, 3));
  EXPECT_FALSE(Due(now, 4));
  job.StartedThisMinute = true;
  EXPECT_FALSE(Due(now, 3));
}

TEST_F(CustomTimeTest, OncePerDayComparesTheLastEndDateWithToday) {
  struct Case {
    const char* last_end;  // nullptr: not stored
    bool due;
  } cases[] = {
      {"2002-04-15", false}, {"2002-04-16", false}, {"2002-04-14", true}, {"2001-12-31", true},
      {"2002/04/15", false}, {nullptr, true},       {"1/1/00", true},     {"yesterday", true},
  };
  for (const Case& c : cases) {
    // Service minute 2 equals N + 1, so the date alone decides. Storing the job anew for each row
    // makes the nullptr row truly lack a last end date.
    Job(4, {{"iCustomTimeHourMin", "1"}, {"bCalOption1", "1"}});
    if (c.last_end != nullptr) fixture_.Set("TimedJobs\\Job", {{"sLastEndDate", c.last_end}});
    EXPECT_EQ(Due(At(2002, 4, 15, 10, 5, 30), 2), c.due) << (c.last_end ? c.last_end : "missing");
  }
}

TEST_F(CustomTimeTest, NeverDue) {
  // Every counter and list would make the job due if its type were read.
  auto job_of_type = [&](int32_t type, const char* interval) -> TList& {
    // Minute 5 is listed, both counters exceed the interval, and service minute 2 fits N = 1, so
    // only the type can prevent a match.
    TList& job = Job(type, {{"iCustomTimeHourMin", interval}, {"sCustomTime0", "5"}});
    job.MinuteCounter = 100;
    job.SecondCounter = 100;
    return job;
  };
  for (int32_t type : {0, 5, 7, -1, 99}) {
    job_of_type(type, "1");
    EXPECT_FALSE(Due(At(2002, 4, 15, 10, 5, 0), 2)) << "type " << type;
  }
  for (int32_t type : {3, 4, 6}) {
    for (const char* interval : {"0", "-5", "-1", "every"}) {
      job_of_type(type, interval);
      // Service minute 0 equals N + 1 for N = -1, so there only the test for a negative interval
      // keeps type 4 from being due.
      EXPECT_FALSE(Due(At(2002, 4, 15, 10, 5, 0), 0)) << "type " << type << " N " << interval;
    }
  }
}

TEST_F(CustomTimeTest, DebugLinesOnMinutePassesOnly) {
  Job(1, {{"sCustomTime0", "0"}, {"sCustomTime1", "30"}});
  Due(At(2002, 4, 15, 10, 30, 0), 10, /*minute_pass=*/false);
  EXPECT_THAT(DebugLog(), Not(HasSubstr("custom min")));
  // Both lines appear because the walk logs entry 0, finds no match and goes on to entry 1.
  Due(At(2002, 4, 15, 10, 30, 0), 10, /*minute_pass=*/true);
  EXPECT_THAT(DebugLog(), HasSubstr("(Job) Debug:  custom min: 0 time min: 30\r\n"));
  EXPECT_THAT(DebugLog(), HasSubstr("(Job) Debug:  custom min: 30 time min: 30\r\n"));

  Job(2, {{"sCustomTime0", "07:05:00"}});
  Due(At(2002, 4, 15, 7, 5, 9), 10, true);
  // The actual time is printed without leading zeros, unlike the entry, which is logged as stored.
  EXPECT_THAT(DebugLog(), HasSubstr("(Job) Debug:  custom time: 07:05:00 actual time : 7:5:9\r\n"));

  Job(3, {{"iCustomTimeHourMin", "5"}});
  Due(At(2002, 4, 15, 7, 6, 0), 10, true);
  EXPECT_THAT(DebugLog(), HasSubstr("(Job) Debug:  every min: 5 wait min: -1\r\n"));
  Job(6, {{"iCustomTimeHourMin", "15"}});
  Due(At(2002, 4, 15, 7, 6, 0), 10, true);
  EXPECT_THAT(DebugLog(), HasSubstr("(Job) Debug:  every sec: 15 wait sec: -1\r\n"));
  Job(4, {{"iCustomTimeHourMin", "3"}});
  Due(At(2002, 4, 15, 7, 6, 0), 0, true);
  EXPECT_THAT(DebugLog(), HasSubstr("(Job) Debug:  min after startup: 3 actual min: 0\r\n"));

  // With N = 0 there is nothing to report.
  Job(3, {{"iCustomTimeHourMin", "0"}});
  Due(At(2002, 4, 15, 7, 7, 0), 10, true);
  EXPECT_THAT(DebugLog(), Not(HasSubstr("every min: 0")));

  // With the setting off, even a minute pass must write nothing; the interval 8 occurs nowhere
  // earlier in the log.
  context_.settings.log_debug_info = false;
  Job(4, {{"iCustomTimeHourMin", "8"}});
  Due(At(2002, 4, 15, 7, 8, 0), 0, true);
  EXPECT_THAT(DebugLog(), Not(HasSubstr("min after startup: 8")));
}

TEST_F(CustomTimeTest, ValueOfAnotherRegistryTypeRaises) {
  Job(3);
  // Written straight to the hive to choose the registry type. The explicit length 4 keeps the null
  // bytes, which would otherwise end the string.
  fixture_.hives()
      .Get(Hive::kLocalMachine)
      ->WriteValue(std::string(kRootKey) + "\\TimedJobs\\Job",
                   RegValue{"iCustomTimeHourMin", kRegDword, std::string("\x05\0\0\0", 4)});
  EXPECT_THROW(Due(At(2002, 4, 15, 7, 7, 0)), ERegistryException);
}

}  // namespace
}  // namespace vx
