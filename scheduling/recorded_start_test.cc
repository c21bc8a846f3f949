/*
 * Checks the recorded start from the texts in the store up to the decision to start. The first
 * tests write and read records directly and check the due minute; the fixture tests put one job
 * into the store and, by hand, into slot 0, then ask DueTimeStartable about times around the load
 * at 10:33:00. Since that function keeps its findings in the slot, the order of calls within a
 * test matters.
 */
#include "scheduling/recorded_start.h"

#include <gtest/gtest.h>

#include <string>

#include "logs/date_text.h"
#include "platform/tick_timer.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

TEST(RecordedStartTest, ReadsWhatRecordStartWritesAndNothingElse) {
  StoreFixture fixture;
  TBrellRegIniFile store(fixture.source(), std::string(kRootKey) + "\\TimedJobs");
  // A job removed while it was due gets no record and no key back.
  RecordStart(store, "Job", At(2002, 4, 15, 22, 30, 5));
  EXPECT_EQ(ReadRecordedStart(store, "Job").kind, RecordedStart::Kind::kNone);
  // This write creates the key; with it there, the same RecordStart call now leaves its texts.
  store.WriteNumber("Job", "iJobType", 0);
  RecordStart(store, "Job", At(2002, 4, 15, 22, 30, 5));
  EXPECT_EQ(fixture.Get("TimedJobs\\Job", "sLastStartDate"), "2002-04-15");
  EXPECT_EQ(fixture.Get("TimedJobs\\Job", "sLastStartTime"), "10:30:05 pm");
  RecordedStart read = ReadRecordedStart(store, "Job");
  EXPECT_EQ(read.kind, RecordedStart::Kind::kAt);
  EXPECT_EQ(read.at, At(2002, 4, 15, 22, 30, 5));

  using Kind = RecordedStart::Kind;
  struct Case {
    const char* what;
    const char* date;
    const char* time;
    Kind kind;
  } cases[] = {
      {"never started", nullptr, nullptr, Kind::kNone},
      {"both empty", "", "", Kind::kNone},
      {"midnight", "2002-04-15", "12:00:00 am", Kind::kAt},
      {"a date without its time", "2002-04-15", nullptr, Kind::kUnreadable},
      {"a time without its date", nullptr, "10:30:00 am", Kind::kUnreadable},
      {"another date format", "15/04/2002", "10:30:00 am", Kind::kUnreadable},
      {"a 24-hour time", "2002-04-15", "22:30:00", Kind::kUnreadable},
      {"a day the calendar lacks", "2002-02-30", "10:30:00 am", Kind::kUnreadable},
  };
  for (const Case& c : cases) {
    // Erasing first keeps a text of the case before from standing in for a null one, which is not
    // written at all, unlike an empty text.
    store.EraseKey("Other");
    if (c.date != nullptr) store.WriteText("Other", "sLastStartDate", c.date);
    if (c.time != nullptr) store.WriteText("Other", "sLastStartTime", c.time);
    EXPECT_EQ(ReadRecordedStart(store, "Other").kind, c.kind) << c.what;
  }
}

TEST(RecordedStartTest, DueMinuteIsTodaysOrBeforeMidnightFromHourZero) {
  EXPECT_EQ(DueMinute(At(2002, 4, 15, 10, 35, 20, 400), 10, 30), At(2002, 4, 15, 10, 30, 0));
  EXPECT_EQ(DueMinute(At(2002, 4, 15, 10, 30, 20), 10, 30), At(2002, 4, 15, 10, 30, 0));
  // 2002 is no leap year, so the day before 1 March is 28 February.
  EXPECT_EQ(DueMinute(At(2002, 3, 1, 0, 10, 0), 23, 50), At(2002, 2, 28, 23, 50, 0));
}

// One record loaded at 10:33:00; the due time 10:30:00 came before that.
class DueTimeStartableTest : public ::testing::Test {
 protected:
  DueTimeStartableTest() : clock_(At(2002, 4, 15, 10, 33, 0)), context_(&clock_, fixture_.home()) {
    context_.source = fixture_.source();
    context_.log = LogWriter(context_.source, &clock_, fixture_.home());
    context_.log.SetStartSettings("", false);
    fixture_.AddJob("Job");
    TList& record = context_.table[0];
    // The record is filled here and not by a list build, so LoadedAtMs is exactly the clock's
    // time.
    record.JobName = "Job";
    record.LoadedAtMs = WallMilliseconds(clock_.Now());
    context_.table.set_count(1);
  }
  bool Startable(const LocalDateTime& due) {
    return DueTimeStartable(context_, 0, due, clock_.Now());
  }
  void Recorded(const std::string& date, const std::string& time) {
    fixture_.Set("TimedJobs\\Job", {{"sLastStartDate", date}, {"sLastStartTime", time}});
  }
  std::string JobLog() { return ReadWholeFile(fixture_.home() + "/log/vxrun.log"); }

  StoreFixture fixture_;
  FakeClock clock_;
  ServiceContext context_;
  const LocalDateTime due_ = At(2002, 4, 15, 10, 30, 0);
};

TEST_F(DueTimeStartableTest, ARecordedStartAtOrAfterTheDueTimeServedIt) {
  struct Case {
    const char* what;
    const char* date;
    const char* time;
    bool startable;
  } cases[] = {
      {"yesterday's start", "2002-04-14", "10:30:00 am", true},
      {"a second before", "2002-04-15", "10:29:59 am", true},
      {"at the due time", "2002-04-15", "10:30:00 am", false},
      {"caught up late", "2002-04-15", "10:32:10 am", false},
      {"ahead of the clock, stepped back a little", "2002-04-15", "12:32:59 pm", false},
      {"ahead by a correction or more", "2002-04-15", "01:33:00 pm", true},
  };
  // The clock reads 10:33:00, so 12:32:59 pm lies 1:59:59 ahead and still counts as a start, while
  // 01:33:00 pm lies three full hours ahead and is ignored.
  for (const Case& c : cases) {
    // A refused case leaves its start in StartedThroughMs, which could answer the next case before
    // its record is read.
    context_.table[0].StartedThroughMs = 0;
    Recorded(c.date, c.time);
    EXPECT_EQ(Startable(due_), c.startable) << c.what;
  }
}

TEST_F(DueTimeStartableTest, OnlyDueTimesBeforeTheLoadAreTested) {
  // This start lies after both due times, so a true below shows that the record was not consulted.
  Recorded("2002-04-15", "10:40:00 am");
  EXPECT_TRUE(Startable(At(2002, 4, 15, 10, 35, 0))) << "came after the load";
  // With the load time at 0, even 10:30 counts as after the load.
  context_.table[0].LoadedAtMs = 0;
  EXPECT_TRUE(Startable(due_)) << "the job started in this load";
}

TEST_F(DueTimeStartableTest, AnUnreadableRecordSkipsEveryTimeBeforeTheLoadWithOneLine) {
  Recorded("2002-04-15", "");
  EXPECT_FALSE(Startable(due_));
  // The first refusal set StartedThroughMs to 10:33:00, so 10:32 is refused without reading the
  // store.
  EXPECT_FALSE(Startable(At(2002, 4, 15, 10, 32, 0)));
  EXPECT_NE(JobLog().find("(Job) Job  not started for 2002-04-15 10:30:00 am: its last start "
                          "(sLastStartDate, sLastStartTime) cannot be read.\r\n"),
            std::string::npos)
      << JobLog();
  EXPECT_EQ(JobLog().find("10:32:00 am:"), std::string::npos) << "one line per load";
  // 10:40 comes after the load, so the unreadable record no longer counts.
  EXPECT_TRUE(Startable(At(2002, 4, 15, 10, 40, 0)));
}

TEST_F(DueTimeStartableTest, ASkipIsLoggedWithPrestartLinesAndRemembered) {
  context_.settings.log_job_prestarts = true;
  Recorded("2002-04-15", "10:30:00 am");
  EXPECT_FALSE(Startable(due_));
  // The mark now equals the due time, and an equal time is taken as served, so the store isn't
  // read again.
  EXPECT_FALSE(Startable(due_));
  std::string line =
      "(Job) Job  not started again for 2002-04-15 10:30:00 am: its start at 2002-04-15 10:30:00 "
      "am is recorded.\r\n";
  size_t first = JobLog().find(line);
  ASSERT_NE(first, std::string::npos) << JobLog();
  EXPECT_EQ(JobLog().find(line, first + 1), std::string::npos) << "read and logged once";
}

}  // namespace
}  // namespace vx
