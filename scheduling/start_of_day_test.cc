/*
 * Runs StartOfDay against a fake clock and a temporary store, then reads the job log to see what
 * it did. Run reports nothing back to its caller, so the log text, line ends included, is the
 * evidence for each case.
 */
#include "scheduling/start_of_day.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

class StartOfDayTest : public ::testing::Test {
 protected:
  StartOfDayTest()
      : clock_(At(2002, 4, 14, 10, 5, 30)), context_(&clock_, fixture_.home()), sod_(context_) {
    context_.source = fixture_.source();
    context_.log = LogWriter(context_.source, &clock_, fixture_.home());
    context_.log.SetStartSettings("", false);
  }
  std::string LogPath() { return fixture_.home() + "/log/vxrun.log"; }

  // Members are built in this order, whatever the initializer list says: context_ needs the
  // fixture's home and the clock, and sod_ keeps a reference to context_.
  StoreFixture fixture_;
  FakeClock clock_;
  ServiceContext context_;
  StartOfDay sod_;
};

// Five runs leave three lines. The tick a minute after the first run and the second tick on the
// 15th are silent; ForgetDay makes the last run work again on the same day.
TEST_F(StartOfDayTest, OncePerDayAndAgainAfterMidnightOrARefresh) {
  fixture_.AddJob("A");
  sod_.Run(StartOfDayMode::kServiceStart);
  clock_.AdvanceSeconds(60);
  sod_.Run(StartOfDayMode::kTick);
  clock_.Set(At(2002, 4, 15, 0, 0, 1));
  sod_.Run(StartOfDayMode::kTick);
  sod_.Run(StartOfDayMode::kTick);
  fixture_.Set("TimedJobs\\A", {{"iFrequency", "0"}});
  sod_.ForgetDay();
  sod_.Run(StartOfDayMode::kRegistryRefresh);
  EXPECT_EQ(ReadWholeFile(LogPath()),
            "2002-04-14 10:05:30 am <svc> () Vantorix startup procedure. There are 1 jobs for this "
            "day.\r\n"
            "2002-04-15 12:00:01 am <svc> () Auto Start of day procedure. There are 1 jobs for "
            "this day.\r\n"
            "2002-04-15 12:00:01 am <svc> () Registry AutoRefresh Procedure executed. There are no "
            "jobs today\r\n");
}

// No job is stored, so the count of 1 can come only from the running record that the rebuild
// leaves in the table.
TEST_F(StartOfDayTest, CarriedOverRecordCountsAsAJobOfTheDay) {
  context_.table[0].JobName = "StillRunning";
  context_.table[0].State = kJobRunning;
  context_.table.set_count(1);
  sod_.Run(StartOfDayMode::kFileRefresh);
  EXPECT_THAT(ReadWholeFile(LogPath()),
              HasSubstr("File AutoRefresh Procedure executed. There are 1 jobs for this day.\r\n"));
}

TEST_F(StartOfDayTest, PurgeKeepsRecentLinesAndUndatedLinesWhole) {
  // Zero days keeps today alone: the line of the 13th is 1 day old, and 1 > 0 purges it.
  fixture_.Set("Config", {{"bCleanLogAtSOD", "1"}, {"iDaysToKeepInLog", "0"}});
  std::filesystem::create_directories(fixture_.home() + "/log");
  // Over 400 characters, to show that a long line is copied whole.
  std::string long_line = "2002-04-14 09:00:00 am <svc> () " + std::string(400, 'x') + "\r\n";
  WriteWholeFile(LogPath(), "2002-04-13 11:59:59 pm <svc> () yesterday\r\n" + long_line +
                                "continuation without a date\r\n"
                                "2002-04-14 10:00:00 am <svc> () today\r\n");
  sod_.Run(StartOfDayMode::kServiceStart);
  std::string log = ReadWholeFile(LogPath());
  // Cuts the log where the run's own lines begin, leaving what the purge wrote back.
  EXPECT_EQ(log.substr(0, log.find("2002-04-14 10:05:30")),
            long_line + "continuation without a date\r\n2002-04-14 10:00:00 am <svc> () today\r\n");
  EXPECT_THAT(log, HasSubstr("() Log purge: 1 log records purged, 2 records kept.\r\n"));
  EXPECT_THAT(ReadWholeFile(fixture_.home() + "/log/vxrun.bak"), HasSubstr("yesterday"));
}

// With no log to copy, the purge gives up, yet the run goes on to its report.
TEST_F(StartOfDayTest, PurgeWithoutALogLeavesEverythingAlone) {
  fixture_.Set("Config", {{"bCleanLogAtSOD", "1"}});
  sod_.Run(StartOfDayMode::kServiceStart);
  EXPECT_THAT(ReadWholeFile(LogPath()), HasSubstr("Log purge skipped"));
  EXPECT_THAT(ReadWholeFile(LogPath()), HasSubstr("There are no jobs today"));
}

}  // namespace
}  // namespace vx
