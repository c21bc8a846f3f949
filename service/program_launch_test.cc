// Program jobs with real processes: the service's loop on the real launcher.

#include "service/program_launch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/posix_process_launcher.h"
#include "service/mainform.h"
#include "testing/child_process.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

// Runs the whole service on the real launcher but a fake clock: due times follow the clock the
// test moves, while the started programs take real time to end. Jobs must be added before Start is
// called.
class ProgramLaunchTest : public ::testing::Test {
 protected:
  // One second before 10:30, when the jobs here are due, so the first pass after a step of one
  // second starts them.
  ProgramLaunchTest() : clock_(At(2002, 4, 15, 10, 29, 59)) {
    fixture_.Set("NT Service", {{"bNewJobsToRead", "0"}});
    fixture_.Set("Config", {{"bLogDebugInfo", "1"}, {"bSaveDebug", "1"}});
  }
  void Start() {
    service_ = std::make_unique<TMainform>(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
    service_->Start();
  }
  // One pass a second until the job has ended (real processes end in real time).
  bool PassUntilEnded(const std::string& job) {
    // A failed job also ends the wait, so a wrong result shows at once in the checks that follow
    // instead of using up the limit. The clock moves one second per try, however little real time
    // that takes, so it soon runs ahead of the program.
    return WaitUntil(
        [&] {
          clock_.AdvanceSeconds(1);
          service_->Tick();
          return JobLog().find("(" + job + ") Job ended") != std::string::npos ||
                 JobLog().find("(" + job + ") job failed") != std::string::npos;
        },
        20'000);
  }
  std::string JobLog() { return ReadWholeFile(fixture_.home() + "/log/vxrun.log"); }
  std::string DebugLog() { return ReadWholeFile(fixture_.home() + "/log/vxdebug.log"); }

  StoreFixture fixture_;
  FakeClock clock_;
  PosixProcessLauncher launcher_;
  std::unique_ptr<TMainform> service_;
};

TEST_F(ProgramLaunchTest, ExitCodeOfARealProgramIsLoggedAndStored) {
  // The quotes keep "exit 3" together as the script of -c. Split in two, the shell would run a
  // plain exit and end with 0.
  fixture_.AddJob(
      "Three",
      {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/bin/sh"}, {"sCommand Line", "-c 'exit 3'"}});
  Start();
  ASSERT_TRUE(PassUntilEnded("Three"));
  EXPECT_THAT(JobLog(), HasSubstr("(Three) Job  started ok \"/bin/sh -c 'exit 3'\" ("));
  // Without termination tests any end of the program is a successful run.
  EXPECT_THAT(JobLog(), HasSubstr("(Three) Job ended successfully, exit code: 3\r\n"));
  EXPECT_EQ(fixture_.Get("TimedJobs\\Three", "bLastStartStatus"), "1");
  EXPECT_EQ(fixture_.Get("TimedJobs\\Three", "sLastStartTime"), "10:30:00 am");
}

TEST_F(ProgramLaunchTest, DurationRuleKillsWithTheTerminationLevel) {
  // Left alone, the program would sleep for 600 seconds. The exit code 42 in the log is the job's
  // iTerminationLevel, which shows that the rule ended it.
  fixture_.AddJob("Sleeper", {{"iHour", "10"},
                              {"iMin", "30"},
                              {"sProgram", "/bin/sleep"},
                              {"sCommand Line", "600"},
                              {"iTerminationType", "6"},
                              {"iTerminationDurSec", "2"},
                              {"iTerminationLevel", "42"}});
  Start();
  ASSERT_TRUE(PassUntilEnded("Sleeper"));
  EXPECT_THAT(JobLog(), HasSubstr("(Sleeper) Job ended successfully, exit code: 42\r\n"));
  // A killed program must be taken off the running count like one that ended by itself.
  EXPECT_EQ(service_->context().running_count, 0);
}

TEST_F(ProgramLaunchTest, FailedLaunchLogsTheErrorCodeAndStillWritesTheStartTime) {
  fixture_.AddJob("Missing", {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", "/no/such/program"}});
  Start();
  // One pass is enough, since the launch fails within the pass that tries it. The code 00000002 is
  // ENOENT, no such file.
  clock_.AdvanceSeconds(1);
  service_->Tick();
  EXPECT_THAT(JobLog(),
              HasSubstr("(Missing)  failed to start \"/no/such/program\" err: 00000002\r\n"));
  // The date is there although nothing ran, because the start is recorded before the launch.
  EXPECT_EQ(fixture_.Get("TimedJobs\\Missing", "sLastStartDate"), "2002-04-15");
}

TEST_F(ProgramLaunchTest, ShortcutWorkingDirectoryWins) {
  // The blank in the folder name checks that the working directory is handed over whole and not
  // split like a command.
  std::string work = fixture_.home() + "/work dir";
  ASSERT_EQ(RunToEnd({"mkdir", "-p", work}), 0);
  std::string desktop = fixture_.home() + "/job.desktop";
  WriteWholeFile(desktop,
                 "[Desktop Entry]\nType=Application\nName=Pwd\n"
                 "Exec=/bin/sh -c \"pwd > where.txt\"\nPath=" +
                     work + "\n");
  fixture_.AddJob(
      "Short", {{"iHour", "10"}, {"iMin", "30"}, {"sProgram", desktop}, {"iCheckPreStart", "1"}});
  Start();
  ASSERT_TRUE(PassUntilEnded("Short"));
  // The script writes to a relative name, so the file turns up in this folder only if the program
  // really started there; its content confirms the same path.
  EXPECT_EQ(ReadWholeFile(work + "/where.txt"), work + "\n");
}

// A bare name has no folder part and gives an empty text, not "." or "/".
TEST(DirectoryPartTest, KeepsTheTrailingSeparator) {
  EXPECT_EQ(DirectoryPart("/usr/bin/env"), "/usr/bin/");
  EXPECT_EQ(DirectoryPart("env"), "");
}

}  // namespace
}  // namespace vx
