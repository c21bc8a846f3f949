/*
 * Runs the whole service against a fake clock, launcher and store, and checks follow-up behaviour
 * through the log files, stored values and recorded program starts. Each test writes its jobs and
 * settings first, calls Start, then moves time on with Run, one tick per second. Most tests use a
 * job that is bound to fail at 10:30, which sets off its failure actions without a real program.
 * The clock starts two seconds before that, so Run(2) reaches the moment the job is due.
 */
#include "followup/chaining.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/mainform.h"
#include "testing/fake_clock.h"
#include "testing/fake_process_launcher.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

// The service with its own follow-up on the fake clock; jobs here are of types
// that run inside the pass (19 runs another job, 6 without recipients fails).
class ChainingTest : public ::testing::Test {
 protected:
  ChainingTest() : clock_(At(2002, 4, 15, 10, 29, 58)) {
    fixture_.Set("NT Service", {{"bNewJobsToRead", "0"}});
  }
  void Start() {
    service_ = std::make_unique<TMainform>(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
    service_->Start();
  }
  // Ticks after every single second rather than jumping, so that countdowns and due times are met
  // one by one.
  void Run(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock_.AdvanceSeconds(1);
      service_->Tick();
    }
  }
  // A job that fails at 10:30 (an e-mail job without recipients).
  void AddFailingJob(const std::string& name,
                     std::initializer_list<std::pair<std::string, std::string>> values) {
    fixture_.AddJob(name, {{"iHour", "10"}, {"iMin", "30"}, {"iJobType", "6"}});
    fixture_.Set("TimedJobs\\" + name, values);
  }
  // Counts log lines by plain text search, so the dot is a literal character. What follows
  // "process" is not matched, so failed runs count as well.
  int Runs(const std::string& job) {
    std::string log = ReadWholeFile(fixture_.home() + "/log/vxrun.log");
    std::string what = "(" + job + ") Job . process";
    int n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
  std::string JobLog() { return ReadWholeFile(fixture_.home() + "/log/vxrun.log"); }

  // The service holds pointers to the clock, hives and launcher. Members are destroyed in reverse
  // order, so service_ must stay last to go away before them.
  StoreFixture fixture_;
  FakeClock clock_;
  FakeProcessLauncher launcher_;
  std::unique_ptr<TMainform> service_;
};

// Contrasts the two kinds of start: Target comes from RunAnotherJob without a delay, B from the
// success code with its delay of five seconds.
TEST_F(ChainingTest, SuccessChainStartsTheNextJobAfterItsPrestartDelay) {
  fixture_.AddJob("Target", {{"iCustomTimeType", "5"}, {"iJobType", "6"}});
  fixture_.AddJob("B", {{"iCustomTimeType", "5"}, {"iJobType", "6"}, {"iPreStartDelay", "5"}});
  fixture_.AddJob("A", {{"iHour", "10"},
                        {"iMin", "30"},
                        {"iJobType", "19"},
                        {"sJobToRun", "Target"},
                        {"iPostSuccessCode", "1"},
                        {"sPostSuccessFile", "B"}});
  Start();
  Run(2);  // 10:30:00: A runs Target at once, and chains B
  EXPECT_THAT(JobLog(), HasSubstr("(A) Job  invoked job Target ok.\r\n"));
  EXPECT_THAT(JobLog(), HasSubstr("(A) Job  invoked job B ok.\r\n"));
  EXPECT_EQ(Runs("A"), 1);
  Run(1);
  EXPECT_EQ(Runs("Target"), 1) << "kind 1: no prestart delay";
  // Now 10:30:04, four seconds after the chaining, so B must still be waiting.
  Run(3);
  EXPECT_EQ(Runs("B"), 0);
  // Now 10:30:07, past the five seconds.
  Run(3);
  EXPECT_EQ(Runs("B"), 1) << "after its five seconds";
}

TEST_F(ChainingTest, NextOnDemandJobIsOnlyTheFirstOne) {
  // A fails at 10:30 and looks for the next on-demand job: B1 is the first match, and the search
  // ends there, so B2 stays idle.
  AddFailingJob("A", {{"iPostFailCode", "3"}});
  fixture_.AddJob("B1", {{"iCustomTimeType", "5"}, {"iJobType", "6"}});
  fixture_.AddJob("B2", {{"iCustomTimeType", "5"}, {"iJobType", "6"}});
  // Zlast has nothing after it in the list. Code 3 is set for both outcomes, so the search is
  // reached whichever way the job ends.
  fixture_.AddJob("Zlast", {{"iHour", "10"},
                            {"iMin", "30"},
                            {"iJobType", "6"},
                            {"iPostFailCode", "3"},
                            {"iPostSuccessCode", "3"}});
  // The message about no next job is a debug line, so debug logging has to be on and saved to its
  // file.
  fixture_.Set("Config", {{"bLogDebugInfo", "1"}, {"bSaveDebug", "1"}});
  Start();
  Run(4);
  EXPECT_EQ(Runs("B1"), 1);
  EXPECT_EQ(Runs("B2"), 0);
  EXPECT_THAT(ReadWholeFile(fixture_.home() + "/log/vxdebug.log"),
              HasSubstr("(Zlast) Debug:  no demand job (next in list) to kickoff\r\n"));
}

TEST_F(ChainingTest, ListStopsAtTheFirstEmptyEntryAndIgnoresOtherPrefixes) {
  fixture_.Set("Config", {{"bLogJobStarts", "1"}});
  // Entry 0 starts a program, entry 1 matches no prefix because of its lower-case "job:", entry 2
  // names an unknown job, and entry 3 ends the list before entry 4.
  AddFailingJob("A", {{"iPostFailCode", "4"},
                      {"sPostFailList0", "Program: /bin/echo one"},
                      {"sPostFailList1", "job: B"},
                      {"sPostFailList2", "Job: NoSuchJob"},
                      {"sPostFailList3", ""},
                      {"sPostFailList4", "Program: /bin/echo never"}});
  Start();
  launcher_.ExpectStartDetached();
  Run(2);
  // Exactly one start shows that entry 4 was never reached.
  ASSERT_EQ(launcher_.detached_starts().size(), 1u);
  EXPECT_EQ(launcher_.detached_starts()[0].argv, (std::vector<std::string>{"/bin/echo", "one"}));
  EXPECT_THAT(JobLog(), HasSubstr("(A) Job  kicked off program, idx:0 /bin/echo one ok.\r\n"));
  // Index 2 shows that the skipped entry still uses up its number.
  EXPECT_THAT(JobLog(), HasSubstr("(A) Job  failed to invoke job, idx:2 NoSuchJob\r\n"));
}

TEST_F(ChainingTest, VariablesAreSetOrSteppedAndNeverCreated) {
  fixture_.Set("Variables", {{"VarName0", "Flag"},
                             {"VarType0", "0"},
                             {"VarName1", "Counter"},
                             {"VarType1", "1"},
                             {"VarInt1", "5"},
                             {"VarName2", "Text"},
                             {"VarType2", "2"}});
  // Counter goes from 5 to 4 by the step alone; no integer value is given for the job.
  AddFailingJob(
      "Step",
      {{"bPostFailUseVar", "1"}, {"sPostFailVarName", "Counter"}, {"iPostFailIncDec", "-1"}});
  AddFailingJob(
      "Text",
      {{"bPostFailUseVar", "1"}, {"sPostFailVarName", "Text"}, {"sPostFailVarStr", "done"}});
  AddFailingJob(
      "Flag", {{"bPostFailUseVar", "1"}, {"sPostFailVarName", "Flag"}, {"bPostFailVarBool", "0"}});
  // No variable has this name, so FindVariable yields no slot and nothing is written.
  AddFailingJob("Ghost", {{"bPostFailUseVar", "1"}, {"sPostFailVarName", "Undefined"}});
  Start();
  Run(2);
  EXPECT_EQ(fixture_.Get("Variables", "VarInt1"), "4");
  EXPECT_EQ(fixture_.Get("Variables", "VarStr2"), "done");
  EXPECT_EQ(fixture_.Get("Variables", "VarBool0"), "0");
  // Slot 3 would be the next one after the three defined, and it must not appear.
  EXPECT_EQ(fixture_.Get("Variables", "VarName3"), "<missing>");
}

TEST_F(ChainingTest, ALaterJobsPrestartTestReadsTheVariable) {
  fixture_.Set("Config", {{"bLogJobPrestarts", "1"}});
  fixture_.Set("Variables", {{"VarName0", "Counter"}, {"VarType0", "1"}, {"VarInt0", "5"}});
  AddFailingJob(
      "Step",
      {{"bPostFailUseVar", "1"}, {"sPostFailVarName", "Counter"}, {"iPostFailIncDec", "-1"}});
  // Step lowers Counter from 5 to 4 at 10:30, and both jobs test it at 10:31. Only the one wanting
  // 4 may run; the one wanting 5 would pass if the old value were still seen.
  for (const char* value : {"4", "5"}) {
    std::string name = std::string("Wants") + value;
    fixture_.AddJob(name, {{"iHour", "10"},
                           {"iMin", "31"},
                           {"iJobType", "6"},
                           {"iCheckPreStart", "1"},
                           {"bCheckVariable", "1"},
                           {"sVarName", "Counter"},
                           {"iVarEqual", "0"},
                           {"iVarInt", value}});
  }
  Start();
  // From 10:29:58, 62 seconds lead to 10:31:00.
  Run(62);
  EXPECT_EQ(fixture_.Get("Variables", "VarInt0"), "4");
  EXPECT_THAT(JobLog(), HasSubstr("(Wants4) Job  prestart: variable test successful\r\n"));
  EXPECT_THAT(JobLog(), HasSubstr("(Wants5) Job  prestart: variable test failed\r\n"));
  EXPECT_EQ(Runs("Wants4"), 1);
  EXPECT_EQ(Runs("Wants5"), 0);
}

// A prestart test that fails counts as a failed outcome: the program is not launched, yet the
// failure code still chains to Target.
TEST_F(ChainingTest, FailedFileTestStartsNothingAndRunsTheFailureActions) {
  AddFailingJob("Target", {{"iCustomTimeType", "5"}});
  fixture_.AddJob("Guarded", {{"iHour", "10"},
                              {"iMin", "30"},
                              {"sProgram", "/bin/never"},
                              {"iCheckPreStart", "1"},
                              {"bCheckFileExist", "1"},
                              {"sPreStartFile", fixture_.home() + "/missing"},
                              {"iPostFailCode", "1"},
                              {"sPostFailFile", "Target"}});
  Start();
  Run(4);
  EXPECT_TRUE(launcher_.starts().empty());
  EXPECT_EQ(Runs("Target"), 1);
}

// Stepping 2147483647 by 1 must give the lowest 32-bit value, not an error or a clamped number.
TEST_F(ChainingTest, IntegerStepWrapsAt32Bits) {
  fixture_.Set("Variables", {{"VarName0", "Big"}, {"VarType0", "1"}, {"VarInt0", "2147483647"}});
  AddFailingJob("Step",
                {{"bPostFailUseVar", "1"}, {"sPostFailVarName", "Big"}, {"iPostFailIncDec", "1"}});
  Start();
  Run(2);
  EXPECT_EQ(fixture_.Get("Variables", "VarInt0"), "-2147483648");
}

TEST_F(ChainingTest, PausedJobIsNoLongerProcessed) {
  AddFailingJob("Pausing",
                {{"bPauseOnFail", "1"}, {"iCustomTimeType", "6"}, {"iCustomTimeHourMin", "1"}});
  // Replaces the hour 10 that AddFailingJob stored.
  fixture_.Set("TimedJobs\\Pausing", {{"iHour", "0"}});
  Start();
  Run(10);
  // One run in ten seconds: after the first failure the hold keeps the job from being processed
  // again.
  EXPECT_EQ(Runs("Pausing"), 1);
  EXPECT_EQ(fixture_.Get("TimedJobs\\Pausing", "iHold"), "2");
  // The hold must be in the live record as well as in the store. This is the only job, so its
  // record is in slot 0.
  EXPECT_EQ(service_->context().table[0].Hold, 2);
}

TEST_F(ChainingTest, RunAnotherJobFailsForAnUnknownTarget) {
  fixture_.AddJob("Runner",
                  {{"iHour", "10"}, {"iMin", "30"}, {"iJobType", "19"}, {"sJobToRun", "Nobody"}});
  Start();
  Run(2);
  EXPECT_THAT(JobLog(), HasSubstr("(Runner) Job  failed to invoke job Nobody\r\n"));
  // The failed start request becomes the outcome of the Runner job itself.
  EXPECT_THAT(JobLog(), HasSubstr("(Runner) Job . process failed\r\n"));
}

}  // namespace
}  // namespace vx
