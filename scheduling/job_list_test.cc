/*
 * Drives the rebuild against a store fixture and a fake clock, and checks the key list, the
 * descriptors, the table's slots and the log files it leaves. The rebuild tests put jobs into the
 * fixture, then call RebuildJobList on the shared context, and where a second build matters they
 * change records or keys in between. The last test works on a bare TTList, with no store at all.
 */
#include "scheduling/job_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class JobListTest : public ::testing::Test {
 protected:
  JobListTest() : clock_(At(2002, 4, 14, 10, 5, 30)), context_(&clock_, fixture_.home()) {
    context_.source = fixture_.source();
    context_.log = LogWriter(context_.source, &clock_, fixture_.home());
    context_.settings.log_debug_info = true;
    context_.log.SetStartSettings("", true);
    fixture_.Set("Config", {{"bSaveDebug", "1"}});
  }
  std::vector<std::string> Loaded() {
    std::vector<std::string> names;
    for (int slot = 0; slot < context_.table.count(); ++slot) {
      names.push_back(context_.table[slot].JobName);
    }
    return names;
  }
  std::string JobLog() { return ReadWholeFile(fixture_.home() + "/log/vxrun.log"); }
  std::string DebugLog() { return ReadWholeFile(fixture_.home() + "/log/vxdebug.log"); }

  // The fixture and the clock come before the context, since members are built in the order
  // declared and the context takes both.
  StoreFixture fixture_;
  FakeClock clock_;
  ServiceContext context_;
};

TEST_F(JobListTest, DescriptorsAndTodaysList) {
  fixture_.AddJob("Backup", {{"iCustomTimeType", "5"}, {"iJobType", "6"}});
  fixture_.AddJob("alpha", {{"iHour", "22"}, {"iMin", "5"}, {"iSec", "15"}, {"iHold", "1"}});
  fixture_.AddJob("Zeta", {{"iFrequency", "0"}});
  fixture_.Set("TimedJobs\\NoName", {{"iFrequency", "1"}});
  RebuildJobList(context_);
  // The order ignores case: alpha stands before Backup, where a plain byte comparison would put it
  // last.
  EXPECT_THAT(context_.job_keys, ElementsAre("alpha", "Backup", "NoName", "Zeta"));
  EXPECT_THAT(context_.descriptors, ElementsAre("0000alpha", "5060Backup", "0000Zeta"));
  // On-demand, never-by-date and nameless jobs stay out of today's list.
  EXPECT_THAT(Loaded(), ElementsAre("alpha"));
  const TList& alpha = context_.table[0];
  EXPECT_EQ(alpha.Hour, 22);
  EXPECT_EQ(alpha.Minute, 5);
  EXPECT_EQ(alpha.Second, 15);
  EXPECT_EQ(alpha.Hold, 1);
  EXPECT_EQ(alpha.MinuteCounter, -1);
  EXPECT_EQ(alpha.RetryDelay, 3);
  EXPECT_TRUE(alpha.Active);
}

TEST_F(JobListTest, TermTypeOnlyForProgramJobsAndForceCloseForSystemJobs) {
  fixture_.AddJob("Rename", {{"iJobType", "5"}, {"iTerminationType", "2"}});
  fixture_.AddJob("Shutdown", {{"iJobType", "1"}, {"iShutdownType", "4"}});
  fixture_.AddJob("Program", {{"iTerminationType", "2"}, {"bUseIniKey", "1"}});
  RebuildJobList(context_);
  // Slots follow the key order, not the order of adding, so slot 0 is Program, 1 Rename and 2
  // Shutdown.
  ASSERT_THAT(Loaded(), ElementsAre("Program", "Rename", "Shutdown"));
  EXPECT_EQ(context_.table[0].TermType, 2);
  EXPECT_TRUE(context_.table[0].UseTermTest);
  EXPECT_EQ(context_.table[1].TermType, 0);
  EXPECT_EQ(context_.table[2].TermType, 4);
  EXPECT_TRUE(context_.table[2].ForceClose);
}

TEST_F(JobListTest, DateExclusionsSkipOnlyTheirJob) {
  fixture_.Set("GlobalExclude", {{"bExclDates", "1"}, {"sExcl0", "2002/04/14"}});
  fixture_.AddJob("A", {{"bGlobalDateExclude", "1"}});
  // B matches only at its second entry, so the search goes on past another date; C shows that an
  // entry that is no date neither matches nor raises.
  fixture_.AddJob("B", {{"bExclDates", "1"}, {"sExcl0", "2002/01/01"}, {"sExcl1", "2002/04/14"}});
  fixture_.AddJob("C", {{"bExclDates", "1"}, {"sExcl0", "not a date"}, {"sExcl1", "2002/04/15"}});
  fixture_.AddJob("D", {{"bGlobalDateExclude", "0"}});
  RebuildJobList(context_);
  EXPECT_THAT(Loaded(), ElementsAre("C", "D"));
  EXPECT_THAT(DebugLog(), HasSubstr("(A) Debug,  GLOBAL date exclusion from todays list..\r\n"));
  EXPECT_THAT(DebugLog(),
              HasSubstr("(B) Debug,  JOB SPECIFIC date exclusion from todays list..\r\n"));
}

TEST_F(JobListTest, AValueOfTheWrongTypeKeepsOnlyItsJobOut) {
  fixture_.AddJob("Bad");
  fixture_.AddJob("Good");
  // Written straight into the hive to get a DWORD where text is expected. The length 4 is needed,
  // as the literal holds zero bytes that would end a plain C string.
  fixture_.hives()
      .Get(Hive::kLocalMachine)
      ->WriteValue(std::string(kRootKey) + "\\TimedJobs\\Bad",
                   RegValue{"iHour", kRegDword, std::string("\x05\0\0\0", 4)});
  RebuildJobList(context_);
  EXPECT_THAT(Loaded(), ElementsAre("Good"));
  EXPECT_THAT(JobLog(), HasSubstr("(Bad) Invalid data type for 'iHour'\r\n"));
}

TEST_F(JobListTest, BusyRecordsSurviveAndAreNotLoadedTwice) {
  fixture_.AddJob("Running");
  fixture_.AddJob("Retrying");
  fixture_.AddJob("Idle");
  RebuildJobList(context_);
  ASSERT_THAT(Loaded(), ElementsAre("Idle", "Retrying", "Running"));
  context_.table[2].State = kJobRunning;
  context_.table[1].RetryNumber = 1;
  fixture_.Set("TimedJobs\\Idle", {{"iFrequency", "0"}});
  RebuildJobList(context_);
  // Survivors first in their old order, then today's jobs; nothing twice.
  EXPECT_THAT(Loaded(), ElementsAre("Retrying", "Running"));
  // Running has moved from slot 2 to 1 and Retrying from 1 to 0. Of the two, only the running
  // record gets the carried-over job type.
  EXPECT_EQ(context_.table[1].JobType, kCarriedOverJobType);
  EXPECT_EQ(context_.table[0].JobType, 0);
  EXPECT_EQ(context_.table[2].JobName, "") << "slots beyond the count are cleared";
}

TEST_F(JobListTest, AtMost501RecordsWithOneLimitLine) {
  fixture_.AddJobs("Job", 600);
  RebuildJobList(context_);
  EXPECT_EQ(context_.table.count(), 501);
  EXPECT_EQ(context_.table[500].JobName, "Job500");
  std::string debug = DebugLog();
  EXPECT_THAT(debug, HasSubstr("(Job500) Debug,  Too many jobs to load, hit max of: 500\r\n"));
  // The first and the last match are the same place, so the line was written exactly once.
  EXPECT_EQ(debug.find("Too many"), debug.rfind("Too many"));
}

TEST_F(JobListTest, AFullTableOfSurvivorsLoadsNothingMore) {
  fixture_.AddJobs("Job", 501);
  RebuildJobList(context_);
  ASSERT_EQ(context_.table.count(), 501);
  // With every record running, compaction frees nothing: the 501 loaded keys are found by name and
  // passed over, and Late meets the full table before any load.
  for (int slot = 0; slot < 501; ++slot) context_.table[slot].State = kJobRunning;
  fixture_.AddJob("Late");
  // The first build has already written a limit line at its 501st record, so only the text added
  // after this point is searched.
  size_t before = DebugLog().size();
  RebuildJobList(context_);
  EXPECT_EQ(context_.table.count(), 501);
  EXPECT_EQ(context_.table.FindByName("Late"), -1);
  std::string debug = DebugLog().substr(before);
  EXPECT_THAT(debug, HasSubstr("(Late) Debug,  Too many jobs to load, hit max of: 500\r\n"));
  EXPECT_EQ(debug.find("Too many"), debug.rfind("Too many"));
}

TEST_F(JobListTest, GroupKeyFollowsTheCurrentGroup) {
  fixture_.AddJob("InDefault");
  fixture_.Set("default\\Lower", {{"sJobName", "Lower"}, {"iFrequency", "1"}});
  context_.SetJobGroup("default");
  RebuildJobList(context_);
  EXPECT_THAT(Loaded(), ElementsAre("Lower"));
}

TEST(JobTableTest, FindByNameIsExactAndLooksOneSlotPastTheCount) {
  TTList table;
  table[0].JobName = "Backup";
  table[1].JobName = "Pending";
  table.set_count(1);
  EXPECT_EQ(table.FindByName("Backup"), 0);
  EXPECT_EQ(table.FindByName("backup"), -1);
  EXPECT_EQ(table.FindByName("Pending"), 1);
  // At 501 records there is no slot past the count, so the search has to end with the table.
  table.set_count(501);
  EXPECT_EQ(table.FindByName("Nowhere"), -1);
}

}  // namespace
}  // namespace vx
