/*
 * Runs the whole service against a fake clock, a fake process launcher and a store made for the
 * test, and judges the job loop by what it leaves behind: log lines, store values, table records,
 * launcher starts and history rows. A test puts its jobs and settings in the store, starts the
 * service, tells the launcher which starts to expect and then moves the clock on, with one pass
 * for each second. A program's exit is set between two passes, so the loop sees it in the next
 * one. The restart cases destroy the service and build a new one over the same store, launcher and
 * log, so only what was stored can tell it what already ran.
 */
#include "service/job_loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/run_history_database.h"
#include "platform/tick_timer.h"
#include "runtime/run_recorder.h"
#include "service/mainform.h"
#include "testing/fake_clock.h"
#include "testing/fake_process_launcher.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Records the follow-up calls the loop makes, as "Notify ..." texts.
class RecordingFollowUp : public NoFollowUp {
 public:
  // The text keeps start or end, phase and result apart, so a launch that fails reads "Notify
  // Flaky start run failed" while a program that starts and then fails gives one "start run ok"
  // and one "end run failed".
  void Notify(bool start, NotifyPhase phase, bool success, const std::string&,
              const std::string& job) override {
    calls.push_back("Notify " + job + (start ? " start" : " end") +
                    (phase == NotifyPhase::kPrestart ? " prestart" : " run") +
                    (success ? " ok" : " failed"));
  }
  void PostJobActions(int, const std::string& job, bool success) override {
    calls.push_back("Post " + job + (success ? " ok" : " failed"));
  }
  // Passes exit code 0 only. The loop does not apply this verdict to every job: A1 in the history
  // test exits with 3 and still counts as succeeded, while the job with bUseErrLevel set fails
  // with the same code.
  TerminationResult TerminationTests(const std::string&, uint32_t exit_code) override {
    return {exit_code == 0, "exit code " + std::to_string(exit_code)};
  }
  // In call order and not cleared between passes, so an ElementsAre check on it covers the whole
  // test, including calls that should not have come.
  std::vector<std::string> calls;
};

class JobLoopTest : public ::testing::Test {
 protected:
  // Ten seconds before 10:30, the due time most jobs here use, so the service has passes before
  // anything is due. A test that wants the job list read again sets bNewJobsToRead to 1 later.
  JobLoopTest() : clock_(At(2002, 4, 15, 10, 29, 50)) {
    fixture_.Set("NT Service", {{"bNewJobsToRead", "0"}});
  }
  // Builds a new service over the fixture's store, so jobs and settings are put there first. The
  // history test does not use it, because its recorder has to be set between construction and
  // start.
  void Start() {
    service_ = std::make_unique<TMainform>(fixture_.home(), &clock_, &fixture_.hives(), &launcher_,
                                           &follow_up_);
    service_->Start();
  }
  // Passes once a second until the clock reads `until`.
  void RunUntil(const LocalDateTime& until) {
    // The clock moves before the pass, so the pass at `until` is included and the present second
    // gets none: from 10:29:50 to 10:30:00 there are ten passes. A time already reached gives no
    // pass.
    while (WallMs(clock_.Now()) < WallMs(until)) {
      clock_.AdvanceSeconds(1);
      service_->Tick();
    }
  }
  // Day and time in one number, so that times compare correctly across midnight: 00:05 on the 16th
  // is greater than 23:49:58 on the 15th.
  static int64_t WallMs(const LocalDateTime& t) {
    return t.DayNumber() * 86'400'000 + t.MillisecondOfDay();
  }
  // Gives the live table record, not a copy. Writing to it acts on the service, which is how a
  // test makes a start request through RunNow.
  TList& Record(const std::string& name) {
    int slot = service_->context().table.FindByName(name);
    EXPECT_GE(slot, 0) << name;
    return service_->context().table[slot];
  }
  // Read again from the file on each call. It holds everything since the test began, also what an
  // earlier service of the same test wrote.
  std::string JobLog() { return ReadWholeFile(fixture_.home() + "/log/vxrun.log"); }
  // Counts over the whole log, not since the last call, so expected numbers in a test add up. Put
  // the job's name in the text to keep other jobs' lines out.
  int Count(const std::string& what) {
    std::string log = JobLog();
    int n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }

  // The service is declared after these objects because members are destroyed in reverse order: it
  // holds pointers to them and has to go first.
  StoreFixture fixture_;
  FakeClock clock_;
  FakeProcessLauncher launcher_;
  RecordingFollowUp follow_up_;
  std::unique_ptr<TMainform> service_;
};

// Without iSec a job is due in its whole minute and starts in the first pass of it; with iSec 15
// it waits for that second.
TEST_F(JobLoopTest, FixedTimeWithAndWithoutSeconds) {
  fixture_.AddJob("AnySecond", {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/bin/a"}});
  fixture_.AddJob("Second15",
                  {{"iHour", "10"}, {"iMin", "30"}, {"iSec", "15"}, {"sProgram", "/bin/b"}});
  Start();
  RunUntil(At(2002, 4, 15, 10, 29, 59));
  // The handle is known before the program starts, so the test can later end exactly this process.
  ProcessHandle first = launcher_.ExpectStart();
  RunUntil(At(2002, 4, 15, 10, 30, 0));
  ASSERT_EQ(launcher_.starts().size(), 1u);
  EXPECT_EQ(launcher_.starts()[0].argv, std::vector<std::string>{"/bin/a"});
  EXPECT_EQ(Record("AnySecond").State, kJobRunning);
  // Set after the pass of 10:30:00, so the pass of 10:30:01 finds it. That is why the stored end
  // time below is 10:30:01 and not the start second.
  launcher_.Exit(first, 0);
  RunUntil(At(2002, 4, 15, 10, 30, 1));
  EXPECT_THAT(JobLog(), HasSubstr("(AnySecond) Job ended successfully, exit code: 0\r\n"));
  ProcessHandle second = launcher_.ExpectStart();
  RunUntil(At(2002, 4, 15, 10, 30, 14));
  EXPECT_EQ(launcher_.starts().size(), 1u) << "not again that minute, and not before second 15";
  RunUntil(At(2002, 4, 15, 10, 30, 15));
  EXPECT_EQ(launcher_.starts().size(), 2u);
  launcher_.Exit(second, 0);
  // Runs into the next minute to show that neither job starts a second time once its run has
  // ended.
  RunUntil(At(2002, 4, 15, 10, 31, 5));
  EXPECT_EQ(launcher_.starts().size(), 2u);
  EXPECT_EQ(fixture_.Get("TimedJobs\\AnySecond", "sLastEndDate"), "2002-04-15");
  EXPECT_EQ(fixture_.Get("TimedJobs\\AnySecond", "sLastEndTime"), "10:30:01 am");
  EXPECT_EQ(fixture_.Get("TimedJobs\\AnySecond", "bLastStartStatus"), "1");
  EXPECT_EQ(fixture_.Get("TimedJobs\\AnySecond", "sLastStartTime"), "10:30:00 am");
}

// The gate is asked with the job and its due time just before a start. A false answer uses up the
// due time without a launch and without a stored start.
TEST_F(JobLoopTest, TheStartGateDecidesEachStartAndTheProgramLearnsItsDueTime) {
  fixture_.AddJob("Fixed",
                  {{"iHour", "10"}, {"iMin", "30"}, {"iSec", "5"}, {"sProgram", "/bin/a"}});
  fixture_.AddJob("Taken",
                  {{"iHour", "10"}, {"iMin", "30"}, {"iSec", "5"}, {"sProgram", "/bin/b"}});
  Start();
  std::vector<std::pair<std::string, std::optional<int64_t>>> asked;
  service_->context().start_gate = [&](const std::string& job, std::optional<int64_t> due_ms) {
    asked.emplace_back(job, due_ms);
    return job != "Taken";
  };
  ProcessHandle first = launcher_.ExpectStart();
  // Three passes beyond the due second, in which a second question about the refused job would
  // show up in `asked`.
  RunUntil(At(2002, 4, 15, 10, 30, 8));
  int64_t due = WallMilliseconds(At(2002, 4, 15, 10, 30, 5));
  EXPECT_THAT(asked, ElementsAre(std::pair<std::string, std::optional<int64_t>>{"Fixed", due},
                                 std::pair<std::string, std::optional<int64_t>>{"Taken", due}))
      << "each due time asked for once";
  ASSERT_EQ(launcher_.starts().size(), 1u) << "another service started Taken";
  EXPECT_THAT(launcher_.starts()[0].environment, ElementsAre("VX_DUE_TIME=2002-04-15T10:30:05"));
  EXPECT_EQ(fixture_.Get("TimedJobs\\Taken", "sLastStartTime"), "<missing>");

  // A start request stands for no due time.
  launcher_.Exit(first, 0);
  // Two passes: the first sees the exit and ends the job, the second makes it wait again. Only a
  // waiting record is tested for a start request.
  RunUntil(At(2002, 4, 15, 10, 30, 10));
  asked.clear();
  Record("Fixed").RunNow = true;
  launcher_.ExpectStart();
  RunUntil(At(2002, 4, 15, 10, 30, 11));
  EXPECT_THAT(asked,
              ElementsAre(std::pair<std::string, std::optional<int64_t>>{"Fixed", std::nullopt}));
  EXPECT_EQ(launcher_.starts().size(), 2u);
}

// Hour and minute are compared separately, each having to reach its own limit. At 11:15 the hour
// is past 10 but the minute is below 30, so the rule for 10:30 first holds at 11:30. Comparing
// whole times would end the program as soon as it was running.
TEST_F(JobLoopTest, TerminationAtATimeComparesEachPartOnItsOwn) {
  fixture_.AddJob("Long", {{"iHour", "11"},
                           {"iMin", "15"},
                           {"sProgram", "/bin/long"},
                           {"iTerminationType", "2"},
                           {"iTerminationHour", "10"},
                           {"iTerminationMin", "30"},
                           {"iTerminationLevel", "7"}});
  clock_.Set(At(2002, 4, 15, 11, 14, 58));
  Start();
  ProcessHandle handle = launcher_.ExpectStart();
  RunUntil(At(2002, 4, 15, 11, 29, 59));
  EXPECT_EQ(Record("Long").State, kJobRunning) << "minute 15..29 is below 30";
  // iTerminationLevel becomes the exit code of the ended process. The job has no exit code test,
  // so 7 is logged as a success.
  launcher_.ExpectTerminate(handle, 7);
  RunUntil(At(2002, 4, 15, 11, 30, 0));
  EXPECT_EQ(Record("Long").State, kJobEnded);
  EXPECT_THAT(JobLog(), HasSubstr("(Long) Job ended successfully, exit code: 7\r\n"));
  EXPECT_TRUE(launcher_.released(handle));
}

// First is ahead of Second in the table and takes the only place. Second stays due but kept out
// through the whole minute.
TEST_F(JobLoopTest, ConcurrencyLimitHoldsTheSecondJobBack) {
  fixture_.Set("Config", {{"iMaxConcurrent", "1"}});
  fixture_.AddJob("First", {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/bin/first"}});
  fixture_.AddJob("Second", {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/bin/second"}});
  Start();
  ProcessHandle first = launcher_.ExpectStart();
  RunUntil(At(2002, 4, 15, 10, 30, 59));
  ASSERT_EQ(launcher_.starts().size(), 1u);
  EXPECT_EQ(launcher_.starts()[0].argv[0], "/bin/first");
  // The pass of 10:31:00 sees this exit and frees the place, one second after Second's minute.
  // Without iRunLate nothing makes it due again.
  launcher_.Exit(first, 0);
  RunUntil(At(2002, 4, 15, 10, 32, 0));
  EXPECT_EQ(launcher_.starts().size(), 1u) << "its minute is over";
}

// Five jobs, one start: A1 runs, and each of the others misses its due time for a different
// reason, which the history has to name.
TEST_F(JobLoopTest, TheHistoryHoldsEachRunAndWhyDueTimesPassedWithoutOne) {
  fixture_.Set("Config", {{"iMaxConcurrent", "1"}});
  fixture_.AddJob("A1", {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/bin/first"}});
  fixture_.AddJob("A2", {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/bin/second"}});
  fixture_.AddJob("Held",
                  {{"iHour", "10"}, {"iMin", "30"}, {"iHold", "1"}, {"sProgram", "/bin/held"}});
  fixture_.AddJob("Later", {{"iHour", "10"}, {"iMin", "32"}, {"sProgram", "/bin/later"}});
  // Due at 10:30, but its start window opens only at 11:00.
  fixture_.AddJob("Windowed", {{"iHour", "10"},
                               {"iMin", "30"},
                               {"bCustStartFlag", "1"},
                               {"iCustStartHr", "11"},
                               {"iCustStartMin", "0"},
                               {"sProgram", "/bin/windowed"}});
  RunRecorder runs(fixture_.home());
  std::string error;
  ASSERT_TRUE(runs.Open(&error)) << error;
  // Built by hand instead of with Start(), so that the recorder is in place before the service
  // starts.
  service_ = std::make_unique<TMainform>(fixture_.home(), &clock_, &fixture_.hives(), &launcher_,
                                         &follow_up_);
  service_->set_run_recorder(&runs);
  service_->Start();
  ProcessHandle first = launcher_.ExpectStart();
  // Goes past the end of the minute on purpose. A job kept out may still start while it is due, so
  // its miss is recorded only by a pass that finds it no longer due. A1 runs through all of 10:30
  // and so holds the limit that long.
  RunUntil(At(2002, 4, 15, 10, 31, 5));
  EXPECT_EQ(launcher_.starts()[0].output_file, fixture_.home() + "/runs/A1/1.log");
  // Seen by the pass of 10:31:06, which is the end time expected below. Code 3 is still
  // "succeeded", as A1 has no exit code test.
  launcher_.Exit(first, 3);
  RunUntil(At(2002, 4, 15, 10, 31, 30));
  // Suspended half a minute before Later is due, so 10:32 passes without a start.
  service_->tick().set_jobs_suspended(true);
  RunUntil(At(2002, 4, 15, 10, 32, 30));
  EXPECT_EQ(launcher_.starts().size(), 1u);

  auto history = RunHistoryDatabase::Open(fixture_.home() + "/history.db", false, &error);
  ASSERT_NE(history, nullptr) << error;
  std::vector<RunRow> a1 = history->JobRuns("A1", 10);
  ASSERT_EQ(a1.size(), 1u);
  EXPECT_EQ(a1[0].result, "succeeded");
  EXPECT_EQ(a1[0].exit_code, 3);
  EXPECT_EQ(a1[0].trigger, "fixed time");
  EXPECT_EQ(a1[0].start_ms, WallMs(At(2002, 4, 15, 10, 30, 0)));
  EXPECT_EQ(a1[0].end_ms, WallMs(At(2002, 4, 15, 10, 31, 6)));
  const struct {
    const char* job;
    const char* reason;
    LocalDateTime due;
  } kMissed[] = {
      {"A2", "concurrency limit", At(2002, 4, 15, 10, 30, 0)},
      {"Held", "held", At(2002, 4, 15, 10, 30, 0)},
      {"Windowed", "outside the time window", At(2002, 4, 15, 10, 30, 0)},
      {"Later", "suspended", At(2002, 4, 15, 10, 32, 0)},
  };
  // A2 and Windowed are kept out in each of the 60 passes of 10:30, yet only one row may result.
  // Its due time is second 0 of the minute, as no iSec is set.
  for (const auto& c : kMissed) {
    std::vector<RunRow> rows = history->JobRuns(c.job, 10);
    ASSERT_EQ(rows.size(), 1u) << c.job << " is recorded once";
    EXPECT_EQ(rows[0].result, "missed") << c.job;
    EXPECT_EQ(rows[0].reason, c.reason) << c.job;
    EXPECT_EQ(rows[0].due_ms, WallMs(c.due)) << c.job;
  }
  // The four misses add nothing to the durations; only A1's run has one.
  std::map<std::string, double> totals = history->Totals();
  EXPECT_EQ(totals["runs:succeeded"], 1);
  EXPECT_EQ(totals["missed:concurrency limit"], 1);
  EXPECT_EQ(totals["duration_count"], 1);
}

// Two retries after the first try make three launches. While a retry is still to come the rest of
// the follow-up is skipped, so only the third failure sends a notification.
TEST_F(JobLoopTest, FailingJobRetriesAndNotifiesOnlyAtTheEnd) {
  fixture_.AddJob("Flaky", {{"iHour", "10"},
                            {"iMin", "30"},
                            {"sProgram", "/bin/flaky"},
                            {"bPostRetry", "1"},
                            {"iPostMaxRetries", "2"},
                            {"iPostRetryDelay", "3"}});
  Start();
  // One failure for the first try and one for each of the two retries.
  for (int i = 0; i < 3; ++i) launcher_.ExpectStartFailure(2, "No such file or directory");
  RunUntil(At(2002, 4, 15, 10, 40, 0));
  EXPECT_EQ(launcher_.starts().size(), 3u);
  EXPECT_EQ(Count("(Flaky)  failed to start \"/bin/flaky\" err: 00000002\r\n"), 3);
  EXPECT_THAT(JobLog(), HasSubstr("(Flaky)  Starting Retry #1\r\n"));
  EXPECT_THAT(JobLog(), HasSubstr("(Flaky)  Starting Retry #2\r\n"));
  // A failed launch runs no post-job actions; only the last failure notifies.
  EXPECT_THAT(follow_up_.calls, ElementsAre("Notify Flaky start run failed"));
  // The count is back at 0 once the retries are used up, so it does not carry over into a later
  // run.
  EXPECT_EQ(Record("Flaky").RetryNumber, 0);
}

// With iJobComplete 0 the job counts as complete when its program has started, and the next pass
// ends it with code 0 although the process still runs. With 2 the program's exit does not end the
// job; only a termination rule could, and this job has none.
TEST_F(JobLoopTest, JobCompleteZeroEndsAtOnceAndTwoOnlyByTheRule) {
  fixture_.AddJob("AtStart",
                  {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/bin/a"}, {"iJobComplete", "0"}});
  fixture_.AddJob("Never",
                  {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/bin/b"}, {"iJobComplete", "2"}});
  Start();
  ProcessHandle at_start = launcher_.ExpectStart();
  ProcessHandle never = launcher_.ExpectStart();
  RunUntil(At(2002, 4, 15, 10, 30, 0));
  EXPECT_EQ(Record("AtStart").State, kJobRunningComplete);
  RunUntil(At(2002, 4, 15, 10, 30, 1));
  EXPECT_THAT(JobLog(), HasSubstr("(AtStart) Job ended successfully, exit code: 0\r\n"));
  // The process is gone, but the record stays running for the nearly five minutes of passes that
  // follow and keeps its place in running_count.
  launcher_.Exit(never, 0);
  RunUntil(At(2002, 4, 15, 10, 35, 0));
  EXPECT_EQ(Record("Never").State, kJobRunning);
  EXPECT_EQ(service_->context().running_count, 1);
  EXPECT_TRUE(launcher_.released(at_start)) << "its program runs on, no longer watched";
}

// The launch works, so the start is notified as ok; exit code 3 then fails the test in
// RecordingFollowUp. The end is notified before the post-job actions run.
TEST_F(JobLoopTest, TerminationTestsDecideAndFailureRunsFailureActions) {
  fixture_.AddJob("Tested",
                  {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/bin/t"}, {"bUseErrLevel", "1"}});
  Start();
  ProcessHandle handle = launcher_.ExpectStart();
  RunUntil(At(2002, 4, 15, 10, 30, 0));
  launcher_.Exit(handle, 3);
  RunUntil(At(2002, 4, 15, 10, 30, 1));
  EXPECT_THAT(JobLog(), HasSubstr("(Tested) job failed, exit code 3\r\n"));
  EXPECT_EQ(fixture_.Get("TimedJobs\\Tested", "bLastStartStatus"), "0");
  EXPECT_THAT(follow_up_.calls, ElementsAre("Notify Tested start run ok",
                                            "Notify Tested end run failed", "Post Tested failed"));
}

// None of these jobs launches a program, so no start is expected. Types 2, 14 and 1 end inside the
// pass that starts them; types 9 and 16 are refused and, with no process to ask, end in the next
// pass with exit code 0.
TEST_F(JobLoopTest, HandlerTypesAndRefusedTypes) {
  fixture_.AddJob("NoSource", {{"iHour", "10"}, {"iMin", "30"}, {"iJobType", "2"}});
  fixture_.AddJob("NtJob", {{"iHour", "10"}, {"iMin", "30"}, {"iJobType", "14"}});
  // No process has this name, so there is nothing to end and the job fails.
  fixture_.AddJob("Ender", {{"iHour", "10"},
                            {"iMin", "30"},
                            {"iJobType", "1"},
                            {"iShutdownType", "6"},
                            {"sProcessName", "vxnosuchprocess"}});
  fixture_.AddJob("Keys", {{"iHour", "10"}, {"iMin", "30"}, {"iJobType", "9"}});
  fixture_.AddJob("Script", {{"iHour", "10"}, {"iMin", "30"}, {"iJobType", "16"}});
  Start();
  RunUntil(At(2002, 4, 15, 10, 30, 0));
  std::string log = JobLog();
  EXPECT_THAT(log, HasSubstr("(NoSource) Job . process failed\r\n"));
  EXPECT_EQ(log.find("(NoSource) Job type"), std::string::npos) << "no handler is called";
  EXPECT_THAT(log, HasSubstr("(NtJob) Job . process was successful\r\n"));
  EXPECT_THAT(log, HasSubstr("(Ender) Process: vxnosuchprocess termination failed (Normal exit)"));
  EXPECT_THAT(log, HasSubstr("(Ender) Job . process failed\r\n"));
  EXPECT_THAT(log, HasSubstr("(Keys) Vantorix <service> cannot run keystroke emulation job\r\n"));
  EXPECT_THAT(log, HasSubstr("(jn) ERROR: NT Service can not run Script job\r\n"));
  EXPECT_EQ(Record("Keys").State, kJobRunning) << "a refused type stays running for one pass";
  RunUntil(At(2002, 4, 15, 10, 30, 1));
  EXPECT_THAT(JobLog(), HasSubstr("(Keys) Job ended successfully, exit code: 0\r\n"));
  EXPECT_EQ(service_->context().running_count, 0);
}

// Once fails in its handler and keeps its key in spite of bDeleteJob; Prog succeeds and is
// deleted. The deleted job's record can still be found by name in the table, but is no longer
// active.
TEST_F(JobLoopTest, DeleteOnlyAfterSuccess) {
  fixture_.Set("Config", {{"bOnlyDelSuccess", "1"}});
  fixture_.AddJob("Once",
                  {{"iHour", "10"}, {"iMin", "30"}, {"iJobType", "6"}, {"bDeleteJob", "1"}});
  fixture_.AddJob("Prog",
                  {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/bin/p"}, {"bDeleteJob", "1"}});
  Start();
  ProcessHandle handle = launcher_.ExpectStart();
  RunUntil(At(2002, 4, 15, 10, 30, 0));
  EXPECT_EQ(fixture_.Get("TimedJobs\\Once", "sJobName"), "Once") << "a failed run keeps its key";
  launcher_.Exit(handle, 0);
  RunUntil(At(2002, 4, 15, 10, 30, 1));
  EXPECT_EQ(fixture_.Get("TimedJobs\\Prog", "sJobName"), "<missing>");
  EXPECT_FALSE(Record("Prog").Active);
  // Two jobs were loaded; deleting Prog took its descriptor away too.
  EXPECT_EQ(service_->context().descriptors.size(), 1u);
}

// The first start comes one minute later than the interval suggests: loaded at 10:00:30, the job
// sees the changes to 10:01 up to 10:06 and starts at the sixth. The second start has come by
// 10:11. A type 6 job without settings fails inside its pass, so one log line stands for one
// start.
TEST_F(JobLoopTest, EveryFiveMinutesStartsAtTheSixthMinuteChange) {
  fixture_.AddJob("Every5",
                  {{"iCustomTimeType", "3"}, {"iCustomTimeHourMin", "5"}, {"iJobType", "6"}});
  clock_.Set(At(2002, 4, 15, 10, 0, 30));
  Start();
  RunUntil(At(2002, 4, 15, 10, 5, 59));
  EXPECT_EQ(Count("(Every5) Job . process failed"), 0);
  RunUntil(At(2002, 4, 15, 10, 6, 0));  // the sixth minute change after loading
  EXPECT_EQ(Count("(Every5) Job . process failed"), 1);
  RunUntil(At(2002, 4, 15, 10, 11, 0));
  EXPECT_EQ(Count("(Every5) Job . process failed"), 2);
}

// Paused lists minute 1 of the hour, so it is due at 12:01, inside the pause from 12 to 13, and
// again at 13:01, after it. Late has an allowance that reaches into the next day.
TEST_F(JobLoopTest, PauseWindowAndRunLateAcrossMidnight) {
  fixture_.Set("Config", {{"bLogJobPrestarts", "1"}});
  fixture_.AddJob("Paused", {{"iCustomTimeType", "1"},
                             {"sCustomTime0", "1"},
                             {"iJobType", "6"},
                             {"bCustPauseFlag", "1"},
                             {"iCustPauseStartHr", "12"},
                             {"iCustPauseEndHr", "13"}});
  fixture_.AddJob("Late", {{"iHour", "23"}, {"iMin", "50"}, {"iRunLate", "30"}, {"iJobType", "6"}});
  clock_.Set(At(2002, 4, 15, 12, 0, 30));
  Start();
  RunUntil(At(2002, 4, 15, 12, 1, 30));
  EXPECT_THAT(JobLog(), HasSubstr("(Paused) Job  not started because of Time Exclusion.\r\n"));
  EXPECT_EQ(Count("(Paused) Job . process"), 0);
  RunUntil(At(2002, 4, 15, 13, 1, 30));
  EXPECT_EQ(Count("(Paused) Job . process"), 1) << "13:01 is after the pause";

  // Skips from 13:01:30 to the next day. Late was due at 23:50, and 10 minutes before midnight
  // plus 10 after make it 20 late, within its allowance of 30.
  clock_.Set(At(2002, 4, 16, 0, 9, 58));
  service_->Tick();  // a new day: the list is rebuilt
  RunUntil(At(2002, 4, 16, 0, 10, 5));
  EXPECT_EQ(Count("(Late) Job . process"), 1) << "caught up once, 20 minutes late";
}

// A service killed (as by kill -9) and started again: each stretch of `runs`
// is one run of the service, down between two. Programs end at once.
struct RestartCase {
  // Also the name of the generated test, so it must be unique and made of letters, digits and
  // underscores.
  const char* what;
  // Store values set on top of the basic job. Without iJobType among them the test makes it a
  // program job.
  std::vector<std::pair<std::string, std::string>> job;
  // First and last moment of each stretch, in order of time; the service is down from the end of
  // one to the beginning of the next.
  std::vector<std::pair<LocalDateTime, LocalDateTime>> runs;
  // Starts expected over all stretches together, not for each one.
  int starts;
};

// GoogleTest finds this by argument type and prints the case by its name instead of dumping its
// bytes.
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.what; }

class RestartTest : public JobLoopTest, public ::testing::WithParamInterface<RestartCase> {
 protected:
  // Like RunUntil, but every program started in a pass exits with 0 before the next one. A restart
  // therefore finds no program of the earlier service still running.
  void RunEndingPrograms(const LocalDateTime& until) {
    while (WallMs(clock_.Now()) < WallMs(until)) {
      clock_.AdvanceSeconds(1);
      service_->Tick();
      while (ended_ < launcher_.starts().size()) launcher_.Exit(handles_[ended_++], 0);
    }
  }
  // The service dies without its stop handler and is started again later.
  void Kill() { service_.reset(); }

  // One handle for each start the case expects, in the order of the launches.
  std::vector<ProcessHandle> handles_;
  // How many of the started programs have been ended. It counts on across restarts, because the
  // launcher's list of starts does too.
  size_t ended_ = 0;
};

// Plays the stretches one after the other and counts the starts in the log, which outlives each
// service.
TEST_P(RestartTest, EachDueTimeStartsAtMostOnce) {
  const RestartCase& c = GetParam();
  fixture_.AddJob("Job", {{"iFrequency", "1"}});
  for (const auto& [name, value] : c.job) fixture_.Set("TimedJobs\\Job", {{name, value}});
  bool program = fixture_.Get("TimedJobs\\Job", "iJobType") == "<missing>";
  if (program) {
    fixture_.Set("TimedJobs\\Job", {{"sProgram", "/bin/job"}});
    // Queued for all stretches at once, since the launcher stays while the service is replaced. A
    // handler job needs none.
    for (int i = 0; i < c.starts; ++i) handles_.push_back(launcher_.ExpectStart());
  }
  for (const auto& [from, until] : c.runs) {
    // False only before the first stretch. The clock is set while no service exists, so the new
    // one meets the later time at its own start and not as a clock change.
    if (service_) Kill();
    clock_.Set(from);
    Start();
    RunEndingPrograms(until);
  }
  // A program job logs "started ok" and a handler job logs "process" with its result, so for
  // either kind only one of the two counts is above 0.
  int starts = Count("(Job) Job  started ok") + Count("(Job) Job . process");
  EXPECT_EQ(starts, c.starts) << JobLog();
}

LocalDateTime T(int hour, int minute, int second) { return At(2002, 4, 15, hour, minute, second); }

// An allowance of 10 keeps 10:30 open until about 10:40: a service back at 10:33 catches up a
// missed start, one back at 10:41 does not. What already ran must not run again, even where a due
// second is still ahead: with iSec 30 the allowance starts the job early in its minute, and the
// service restarted at 10:30:20 has to let second 30 pass. Listed times are judged one by one:
// 10:30 ran and 10:31 fell into the gap, which makes two starts.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestartTest,
    ::testing::Values(
        RestartCase{"FixedTimeThatRanRestartedInsideItsAllowance",
                    {{"iHour", "10"}, {"iMin", "30"}, {"iRunLate", "10"}},
                    {{T(10, 29, 50), T(10, 30, 10)}, {T(10, 32, 0), T(10, 45, 0)}},
                    1},
        RestartCase{"FixedTimeThatRanRestartedInItsOwnMinute",
                    {{"iHour", "10"}, {"iMin", "30"}, {"iRunLate", "10"}},
                    {{T(10, 29, 50), T(10, 30, 10)}, {T(10, 30, 20), T(10, 45, 0)}},
                    1},
        RestartCase{"FixedTimeWithoutAllowanceRestartedInItsOwnMinute",
                    {{"iHour", "10"}, {"iMin", "30"}},
                    {{T(10, 29, 50), T(10, 30, 10)}, {T(10, 30, 20), T(10, 45, 0)}},
                    1},
        RestartCase{"FixedTimeWithSecondsStartedAtItsMinuteByItsAllowance",
                    {{"iHour", "10"}, {"iMin", "30"}, {"iSec", "30"}, {"iRunLate", "10"}},
                    {{T(10, 29, 50), T(10, 30, 10)}, {T(10, 30, 20), T(10, 45, 0)}},
                    1},
        RestartCase{"FixedTimeThatRanRestartedAgainAndAgain",
                    {{"iHour", "10"}, {"iMin", "30"}, {"iRunLate", "10"}},
                    {{T(10, 29, 50), T(10, 30, 3)},
                     {T(10, 30, 30), T(10, 31, 10)},
                     {T(10, 31, 40), T(10, 33, 0)},
                     {T(10, 35, 0), T(10, 45, 0)}},
                    1},
        RestartCase{"FixedTimeMissedWhileDownIsCaughtUpOnce",
                    {{"iHour", "10"}, {"iMin", "30"}, {"iRunLate", "10"}},
                    {{T(10, 29, 50), T(10, 29, 55)}, {T(10, 33, 0), T(10, 45, 0)}},
                    1},
        RestartCase{"FixedTimeMissedBeyondItsAllowanceIsNotCaughtUp",
                    {{"iHour", "10"}, {"iMin", "30"}, {"iRunLate", "10"}},
                    {{T(10, 29, 50), T(10, 29, 55)}, {T(10, 41, 0), T(10, 45, 0)}},
                    0},
        RestartCase{"HandlerJobThatRanRestartedInsideItsAllowance",
                    {{"iHour", "10"}, {"iMin", "30"}, {"iRunLate", "10"}, {"iJobType", "6"}},
                    {{T(10, 29, 50), T(10, 30, 10)}, {T(10, 32, 0), T(10, 45, 0)}},
                    1},
        RestartCase{"ListedMinuteThatRanRestartedInThatMinute",
                    {{"iCustomTimeType", "1"}, {"sCustomTime0", "30"}},
                    {{T(10, 29, 50), T(10, 30, 10)}, {T(10, 30, 20), T(10, 45, 0)}},
                    1},
        RestartCase{"ListedTimeThatRanRestartedInsideItsAllowance",
                    {{"iCustomTimeType", "2"}, {"sCustomTime0", "10:30:00"}, {"iRunLate", "10"}},
                    {{T(10, 29, 50), T(10, 30, 10)}, {T(10, 32, 0), T(10, 45, 0)}},
                    1},
        RestartCase{"ListedTimeMissedWhileDownIsCaughtUpOnce",
                    {{"iCustomTimeType", "2"}, {"sCustomTime0", "10:30:00"}, {"iRunLate", "10"}},
                    {{T(10, 29, 50), T(10, 29, 55)}, {T(10, 33, 0), T(10, 45, 0)}},
                    1},
        RestartCase{"OfTwoListedTimesOnlyTheMissedOneIsCaughtUp",
                    {{"iCustomTimeType", "2"},
                     {"sCustomTime0", "10:30:00"},
                     {"sCustomTime1", "10:31:00"},
                     {"iRunLate", "10"}},
                    {{T(10, 29, 50), T(10, 30, 10)}, {T(10, 33, 0), T(10, 45, 0)}},
                    2}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.what; });

// A rebuilt list holds the job afresh while its due time is still inside the allowance, so the
// recorded start has to keep it from running twice.
TEST_F(JobLoopTest, ARebuildDoesNotStartAgainWhatRanInsideTheAllowance) {
  fixture_.AddJob("Edited",
                  {{"iHour", "10"}, {"iMin", "30"}, {"iRunLate", "10"}, {"iJobType", "6"}});
  fixture_.AddJob("Late", {{"iHour", "23"}, {"iMin", "50"}, {"iRunLate", "30"}, {"iJobType", "6"}});
  Start();
  RunUntil(At(2002, 4, 15, 10, 31, 0));
  EXPECT_EQ(Count("(Edited) Job . process"), 1);
  // Makes the running service read its jobs again at 10:31, nine minutes before Edited's allowance
  // ends.
  fixture_.Set("NT Service", {{"bNewJobsToRead", "1"}});
  RunUntil(At(2002, 4, 15, 10, 45, 0));
  EXPECT_EQ(Count("(Edited) Job . process"), 1) << "the editor's change rebuilt the list";

  // Late runs at 23:50; the list built after midnight holds it again while its allowance still
  // lasts, until 00:20.
  clock_.Set(At(2002, 4, 15, 23, 49, 58));
  RunUntil(At(2002, 4, 16, 0, 5, 0));
  EXPECT_EQ(Count("(Late) Job . process"), 1) << "the new day's list holds it again";
}

// The date is not in the year-month-day form the service writes. Whether 10:30 already ran cannot
// be told at 10:33, so Missed is left out and logged once, though the allowance would cover it.
// Coming is due after the load, needs no such record and replaces the date with a readable one
// when it starts.
TEST_F(JobLoopTest, AnUnreadableStartRecordSkipsTheCatchUpOnly) {
  std::initializer_list<std::pair<std::string, std::string>> unreadable = {
      {"iRunLate", "10"},
      {"iJobType", "6"},
      {"sLastStartDate", "15/04/2002"},
      {"sLastStartTime", "10:30:00 am"}};
  fixture_.AddJob("Missed", {{"iHour", "10"}, {"iMin", "30"}});
  fixture_.Set("TimedJobs\\Missed", unreadable);
  fixture_.AddJob("Coming", {{"iHour", "10"}, {"iMin", "40"}});
  fixture_.Set("TimedJobs\\Coming", unreadable);
  clock_.Set(At(2002, 4, 15, 10, 33, 0));
  Start();
  RunUntil(At(2002, 4, 15, 10, 45, 0));
  EXPECT_EQ(Count("(Missed) Job . process"), 0);
  EXPECT_EQ(Count("(Missed) Job  not started for 2002-04-15 10:30:00 am: its last start "
                  "(sLastStartDate, sLastStartTime) cannot be read."),
            1);
  EXPECT_EQ(Count("(Coming) Job . process"), 1) << "a time after the start is due as always";
  EXPECT_EQ(fixture_.Get("TimedJobs\\Coming", "sLastStartDate"), "2002-04-15");
}

TEST_F(JobLoopTest, ScreenSaverIsResetOnlyWhereADisplayExists) {
  fixture_.Set("Config", {{"bLogDebugInfo", "1"}, {"bSaveDebug", "1"}});
  fixture_.AddJob(
      "Saver", {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/bin/s"}, {"bEndScreenSaver", "1"}});
  Start();
  // Set only around the passes that need it and removed afterwards, since the environment belongs
  // to the whole test process and would reach later tests.
  setenv("DISPLAY", ":99", 1);
  // Two launches in one start: the detached command that resets the screen saver, then the job's
  // own program.
  launcher_.ExpectStartDetached();
  ProcessHandle handle = launcher_.ExpectStart();
  RunUntil(At(2002, 4, 15, 10, 30, 0));
  unsetenv("DISPLAY");
  ASSERT_EQ(launcher_.detached_starts().size(), 1u);
  EXPECT_EQ(launcher_.detached_starts()[0].argv,
            (std::vector<std::string>{"xdg-screensaver", "reset"}));
  EXPECT_THAT(ReadWholeFile(fixture_.home() + "/log/vxdebug.log"),
              HasSubstr("(Saver) Debug:  Screensaver found to deactivate!\r\n"));
  launcher_.Exit(handle, 0);
}

// With iWinApp 2 the document is handed to the desktop by a detached command. No process handle is
// kept, so there is no exit to wait for and the next pass ends the job with code 0.
TEST_F(JobLoopTest, ShellOpenKeepsNoProcessAndEndsAtTheNextPass) {
  std::string document = fixture_.home() + "/report.txt";
  WriteWholeFile(document, "text");
  fixture_.AddJob("Open",
                  {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", document}, {"iWinApp", "2"}});
  Start();
  launcher_.ExpectStartDetached();
  RunUntil(At(2002, 4, 15, 10, 30, 0));
  ASSERT_EQ(launcher_.detached_starts().size(), 1u);
  EXPECT_EQ(launcher_.detached_starts()[0].argv, (std::vector<std::string>{"xdg-open", document}));
  EXPECT_EQ(Record("Open").ProcessHandle, 0u);
  RunUntil(At(2002, 4, 15, 10, 30, 1));
  EXPECT_THAT(JobLog(), HasSubstr("(Open) Job ended successfully, exit code: 0\r\n"));
}

}  // namespace
}  // namespace vx
