/*
 * Runs the whole service against a fake clock, launcher and store, then checks the job table, the
 * stored values and the log text. A case fills the store, calls Start and moves time forward with
 * Run or single ticks. Two starting conditions shape the expected numbers: the clock begins at
 * 10:05:30 while the tick's last minute is 0, so the first full pass is also a minute pass, and a
 * missing change signal uses up one pass for a rebuild unless the case first writes bNewJobsToRead
 * as 0.
 */
#include "service/scheduler_tick.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/mainform.h"
#include "testing/fake_clock.h"
#include "testing/fake_process_launcher.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The service on a fresh home with the fake clock; each Pass() is one timer tick.
class SchedulerTickTest : public ::testing::Test {
 protected:
  SchedulerTickTest() : clock_(At(2002, 4, 15, 10, 5, 30)) {
    // Set before any start, as many expectations look for lines that are written only while debug
    // logging is on.
    fixture_.Set("Config", {{"bLogDebugInfo", "1"}, {"bSaveDebug", "1"}});
  }
  void Start() {
    // A second call replaces the service but keeps the same home, hives and clock, which lets one
    // test go through several start times.
    service_ = std::make_unique<TMainform>(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
    service_->Start();
  }
  // One pass per `step_ms` until `seconds` have passed.
  void Run(int seconds, int step_ms = 1000) {
    // The clock moves before each tick, so the first pass after Start sees 10:05:31. Run(50, 5000)
    // makes ten passes.
    for (int64_t ms = 0; ms < seconds * 1000; ms += step_ms) {
      clock_.AdvanceMilliseconds(step_ms);
      service_->Tick();
    }
  }
  ServiceContext& context() { return service_->context(); }
  std::string JobLog() { return ReadWholeFile(fixture_.home() + "/log/vxrun.log"); }
  std::string DebugLog() { return ReadWholeFile(fixture_.home() + "/log/vxdebug.log"); }
  int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  StoreFixture fixture_;
  FakeClock clock_;
  FakeProcessLauncher launcher_;
  // Declared last and so destroyed first, while the clock, launcher and fixture it points to still
  // exist.
  std::unique_ptr<TMainform> service_;
};

TEST_F(SchedulerTickTest, FirstTickTakesAMissingChangeSignalAsSet) {
  fixture_.AddJob("A");
  Start();
  EXPECT_THAT(JobLog(),
              HasSubstr("() Vantorix startup procedure. There are 1 jobs for this day.\r\n"));
  Run(1);
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Job update received from GUI.\r\n"));
  // The rebuild line gives the index of the last job, not a count: one job shows 0 and 501 jobs
  // show 500.
  EXPECT_THAT(JobLog(), HasSubstr("() Job list rebuild, 0 jobs in queue\r\n"));
  EXPECT_EQ(fixture_.Get("NT Service", "bNewJobsToRead"), "0");
  // The rebuild has set the signal to 0, so five more passes must not add another.
  Run(5);
  EXPECT_EQ(Count(JobLog(), "Job list rebuild"), 1);

  // An empty table logs -1; a new group name switches the group, exact case.
  fixture_.Set("NT Service", {{"bNewJobsToRead", "1"}, {"sNewJobGroup", "default"}});
  Run(1);
  EXPECT_THAT(JobLog(), HasSubstr("() Job list rebuild, -1 jobs in queue\r\n"));
  EXPECT_EQ(context().JobGroupKey(), std::string(kRootKey) + "\\default");
  EXPECT_EQ(fixture_.Get("NT Service", "sNewJobGroup"), "");
}

TEST_F(SchedulerTickTest, StartupDelayCountsMinuteChanges) {
  // The second case, traced: a delay of 1 starts the counter at 2, minute 0 equals the initial
  // last minute, 10:01 takes the counter to 1 and 10:02 to 0.
  struct Case {
    LocalDateTime start;
    LocalDateTime ends_at;
  } cases[] = {
      // The last minute is 0 at start: 10:05 counts as a change at once.
      {At(2002, 4, 15, 10, 5, 30), At(2002, 4, 15, 10, 6, 0)},
      // At 10:00 the first pass sees no change.
      {At(2002, 4, 15, 10, 0, 30), At(2002, 4, 15, 10, 2, 0)},
  };
  fixture_.Set("Config", {{"bStartupDelay", "1"}, {"iStartupDelayMin", "1"}});
  // Otherwise the first pass would end at the change signal, before the delay is counted.
  fixture_.Set("NT Service", {{"bNewJobsToRead", "0"}});
  for (const Case& c : cases) {
    clock_.Set(c.start);
    Start();
    while (service_->tick().startup_delay_on()) {
      clock_.AdvanceSeconds(1);
      service_->Tick();
      // Keeps a delay that does not end from looping forever: it fails one second after ends_at.
      ASSERT_LT(clock_.Now().DayNumber() * 86400 + clock_.Now().MillisecondOfDay() / 1000,
                c.ends_at.DayNumber() * 86400 + c.ends_at.MillisecondOfDay() / 1000 + 1);
    }
    EXPECT_EQ(clock_.Now(), c.ends_at);
    EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Startup delay complete, starting job count: 0"));
  }
}

TEST_F(SchedulerTickTest, RegistryRefreshAtTheSixteenthMinutePass) {
  fixture_.Set("Config", {{"bAutoRefresh", "1"}});
  fixture_.Set("NT Service", {{"bNewJobsToRead", "0"}});
  clock_.Set(At(2002, 4, 15, 10, 5, 59));
  Start();
  service_->Tick();  // 10:05:59: the first minute pass (the last minute was 0)
  // Each step of 60 seconds is one minute pass. The interval is left at its default, which the
  // counter must exceed, and pass 16 is the first to do so.
  for (int minute = 2; minute <= 16; ++minute) {
    clock_.AdvanceSeconds(60);
    service_->Tick();
    EXPECT_EQ(Count(JobLog(), "Registry AutoRefresh Procedure executed."), minute == 16 ? 1 : 0)
        << minute;
  }
  // The counter went back to 0 at the refresh, so 16 further minutes bring exactly one more.
  Run(16 * 60);
  EXPECT_EQ(Count(JobLog(), "Registry AutoRefresh Procedure executed."), 2);
}

TEST_F(SchedulerTickTest, AutoSuspensionOnEnabledDaysOnly) {
  fixture_.AddJob("A");
  fixture_.Set("Config", {{"bSuspActive", "1"},
                          {"sSuspDays", "0111110"},
                          {"iSuspHour", "22"},
                          {"iSuspMin", "0"},
                          {"iSuspDur", "60"}});
  clock_.Set(At(2002, 4, 14, 21, 59, 0));  // a Sunday
  Start();
  // Passes through 22:00 on Sunday, whose place in the mask, the first, holds 0.
  Run(120);
  EXPECT_FALSE(service_->tick().jobs_suspended());
  EXPECT_EQ(fixture_.Get("NT Service", "bJobsSuspended"), "0");
  clock_.Set(At(2002, 4, 15, 21, 59, 0));  // Monday
  // Ends at 22:00:01, one second after the suspension began.
  Run(61);
  EXPECT_TRUE(service_->tick().jobs_suspended());
  // Outside programs see the suspension only through the store.
  EXPECT_EQ(fixture_.Get("NT Service", "bJobsSuspended"), "1");
  // The duration counts minute passes, so the clock goes through every minute.
  Run(3540);  // 22:59:01
  EXPECT_TRUE(service_->tick().jobs_suspended());
  Run(59);  // 23:00:00
  EXPECT_FALSE(service_->tick().jobs_suspended());
  EXPECT_EQ(fixture_.Get("NT Service", "bJobsSuspended"), "0");
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Auto Suspension of all jobs started.\r\n"));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Auto Suspension of all jobs finished.\r\n"));
}

TEST_F(SchedulerTickTest, ZeroDurationSuspensionEndsAtTheNextMinutePass) {
  fixture_.Set("Config",
               {{"bSuspActive", "1"}, {"iSuspHour", "10"}, {"iSuspMin", "6"}, {"iSuspDur", "0"}});
  Start();
  Run(30);  // 10:06:00
  EXPECT_TRUE(service_->tick().jobs_suspended());
  // At 10:07:00 the count becomes 1, which already reaches a duration of 0. The start minute
  // itself is not counted, so the shortest suspension lasts until the next minute change.
  Run(60);
  EXPECT_FALSE(service_->tick().jobs_suspended());
}

TEST_F(SchedulerTickTest, LongIntervalsCountOnePerPass) {
  // Held, so the job loop leaves the record to the tick's counting alone.
  fixture_.AddJob("Runner", {{"iCustomTimeType", "6"}, {"iHold", "1"}});
  fixture_.Set("Config", {{"iTimerInterval", "5000"}});
  Start();
  EXPECT_EQ(service_->timer_interval_ms(), 5000);
  Run(2);  // rebuild on the missing signal
  // Taken after the rebuild, which fills the table anew. The counters are compared with their
  // values here, since earlier passes may have moved them.
  TList& record = context().table[0];
  record.State = kJobRunning;
  int seconds = record.RunSeconds;
  int counter = record.SecondCounter;
  // Ten passes, five seconds apart: the counters gain 10 and not 50, because they count passes
  // that see a new second rather than time gone by.
  Run(50, 5000);
  EXPECT_EQ(record.RunSeconds - seconds, 10);
  EXPECT_EQ(record.SecondCounter - counter, 10);
}

TEST_F(SchedulerTickTest, EndedJobWaitsAgainAtTheNextSecondPass) {
  fixture_.AddJob("A", {{"iCustomTimeType", "3"}});
  Start();
  Run(2);  // the rebuild, then the first minute pass (10:05 differs from the start value 0)
  TList& record = context().table[0];
  record.State = kJobEnded;
  record.RunSeconds = 12;
  record.StartedThisMinute = true;
  int minutes = record.MinuteCounter;
  Run(1);
  EXPECT_EQ(record.State, kJobWaiting);
  EXPECT_EQ(record.RunSeconds, 0);
  EXPECT_TRUE(record.StartedThisMinute) << "cleared only by the minute pass";
  // From 10:05:33 to 10:06:03, which crosses a single minute, so the counter of this type 3 job
  // rises by one.
  Run(30);
  EXPECT_FALSE(record.StartedThisMinute);
  EXPECT_EQ(record.MinuteCounter, minutes + 1);
  EXPECT_THAT(DebugLog(),
              HasSubstr("(A) Debug:  (idx 0): resetting job complete flag, job waiting..\r\n"));
}

TEST_F(SchedulerTickTest, RunNowValueRequestsTheJobAndIsCleared) {
  fixture_.AddJob("OnDemand", {{"iCustomTimeType", "5"}, {"iPreStartDelay", "30"}});
  Start();
  Run(1);
  // A demand job stays out of the table until something requests it.
  EXPECT_EQ(context().table.count(), 0);
  fixture_.Set("Config", {{"sRunJobNow", "OnDemand"}});
  Run(1);
  ASSERT_EQ(context().table.count(), 1);
  EXPECT_TRUE(context().table[0].RunNow);
  // The job loop of the same pass counts the first second down.
  EXPECT_EQ(context().table[0].PrestartCountdown, 29);
  EXPECT_EQ(fixture_.Get("Config", "sRunJobNow"), "");
  EXPECT_THAT(JobLog(), HasSubstr("() desktop\\command line invoked job: OnDemand ok.\r\n"));

  // The value is cleared for an unknown job as well, which keeps the failure from being logged
  // again every second.
  fixture_.Set("Config", {{"sRunJobNow", "NoSuchJob"}});
  Run(1);
  EXPECT_THAT(JobLog(), HasSubstr("() desktop\\command line failed to invoke job: NoSuchJob\r\n"));
  EXPECT_EQ(fixture_.Get("Config", "sRunJobNow"), "");
}

TEST_F(SchedulerTickTest, OnDemandStartAfterRefreshTakesTheFirstThatAccepts) {
  fixture_.AddJob("Daily");
  // Held, so that the request is seen rather than carried out.
  fixture_.AddJob("Demand1", {{"iCustomTimeType", "5"}, {"iHold", "1"}});
  fixture_.AddJob("Demand2", {{"iCustomTimeType", "5"}, {"iHold", "1"}});
  fixture_.Set(
      "Config",
      {{"bAutoRefresh", "1"}, {"iAutoRefreshMins", "0"}, {"bStart1stJobAfterRefresh", "1"}});
  Start();
  Run(31);  // the minute pass at 10:06 refreshes (counter 1 > 0)
  EXPECT_THAT(
      DebugLog(),
      HasSubstr("Debug:  Demand1 will be started from Registry AutoRefresh Procedure.\r\n"));
  int slot = context().table.FindByName("Demand1");
  ASSERT_GE(slot, 0);
  EXPECT_TRUE(context().table[slot].RunNow);
  // Daily is passed over because it is not a demand job, and the search stops at Demand1, the
  // first to accept, so Demand2 is not requested.
  EXPECT_LT(context().table.FindByName("Demand2"), 0);
}

TEST_F(SchedulerTickTest, RetryWaitCountsInTheJobsUnit) {
  // Held: the job loop would start them once their wait is over.
  fixture_.AddJob("Minutes", {{"bPostRetry", "1"}, {"iHold", "1"}});
  fixture_.AddJob("Seconds", {{"bPostRetry", "1"}, {"iPostDelayMinSec", "1"}, {"iHold", "1"}});
  fixture_.AddJob("NoRetry", {{"iHold", "1"}});
  Start();
  Run(1);
  // All three get a retry number, so only their stored settings differ. NoRetry shows that the
  // number alone does not make the wait count.
  for (int slot = 0; slot < 3; ++slot) {
    context().table[slot].RetryNumber = 1;
    context().table[slot].MinuteCounter = 0;
  }
  // 10:05:32 .. 10:07:01: 90 second passes and three minute passes (10:05:32
  // is the first, as the last minute starts at 0).
  Run(90);
  EXPECT_EQ(context().table[context().table.FindByName("Minutes")].MinuteCounter, 3);
  EXPECT_EQ(context().table[context().table.FindByName("Seconds")].MinuteCounter, 90);
  EXPECT_EQ(context().table[context().table.FindByName("NoRetry")].MinuteCounter, 0);
}

TEST_F(SchedulerTickTest, AWrongValueTypeIsLoggedAndSchedulingGoesOn) {
  fixture_.AddJob("A");
  Start();
  Run(1);
  // Stores a number under a name that is read as text.
  fixture_.hives()
      .Get(Hive::kLocalMachine)
      ->WriteValue(std::string(kRootKey) + "\\Config",
                   RegValue{"sRunJobNow", kRegDword, std::string("\x01\0\0\0", 4)});
  // Three second passes give three log lines: the value yields no job name, so ServeRunNowValue
  // returns before the write that would replace it.
  Run(3);
  EXPECT_EQ(Count(JobLog(), "() Invalid data type for 'sRunJobNow'\r\n"), 3);
  // A flag left set would stop each later pass before its minute work and job loop.
  EXPECT_FALSE(context().busy);
  fixture_.Set("Config", {{"sRunJobNow", ""}});
  fixture_.Set("NT Service", {{"bNewJobsToRead", "1"}});
  Run(1);
  // The first rebuild came from the missing signal at the start, the second from the value set
  // above.
  EXPECT_EQ(Count(JobLog(), "Job list rebuild"), 2) << "the change signal still works";
}

TEST_F(SchedulerTickTest, EveryNMinutesJobsFillingTheTableLeaveNoRoomForANewJob) {
  // Their minute counters keep all 501 through a rebuild once two minute passes have counted.
  fixture_.AddJobs("Every", 501, {{"iCustomTimeType", "3"}, {"iCustomTimeHourMin", "60"}});
  Start();
  Run(3 * 60, 60'000);  // three minute passes
  ASSERT_EQ(context().table.count(), 501);
  ASSERT_GT(context().table[500].MinuteCounter, 0);
  fixture_.AddJob("Late");
  fixture_.Set("NT Service", {{"bNewJobsToRead", "1"}});
  Run(2);
  // Slots 0 to 500 are taken, so the new job finds none. The maximum of 500 in the log is the
  // highest index, not the number of jobs.
  EXPECT_EQ(context().table.count(), 501);
  EXPECT_EQ(context().table.FindByName("Late"), -1);
  EXPECT_THAT(DebugLog(), HasSubstr("(Late) Debug,  Too many jobs to load, hit max of: 500\r\n"));
  EXPECT_THAT(JobLog(), HasSubstr("() Job list rebuild, 500 jobs in queue\r\n"));
}

TEST_F(SchedulerTickTest, MinuteMarkerShowsMinutesSinceStartAndIdleTime) {
  Start();
  // The pass at 10:05:31 goes to the rebuild, 10:05:32 is the first minute pass and 10:06:00 the
  // second. The marker is written before the count goes up, so they show -1 and 0.
  Run(31);
  EXPECT_THAT(DebugLog(),
              HasSubstr("Debug:  Minute Rollover marker. Min Since Startup: -1 Idle: "));
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  Minute Rollover marker. Min Since Startup: 0 Idle: "));
  EXPECT_THAT(DebugLog(), Not(HasSubstr("Min Since Startup: 1 ")));
}

}  // namespace
}  // namespace vx
