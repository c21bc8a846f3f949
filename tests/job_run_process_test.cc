// vxsvc as a process runs real jobs: a fixed-time program job and an
// every-N-seconds one, started at a chosen date and time under faketime.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/hive_set.h"
#include "store/brell_reg_ini_file.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

// Both jobs are in the store before the service starts, and the results are read from the log, the
// program's output and the store after it has stopped.
TEST(JobRunProcessTest, FixedTimeAndEveryNSecondsJobsReallyRun) {
  TempDir home;
  std::string out = home.File("ran.txt");
  // AtTime appends a line to a file on each run, so its runs can be counted. Every2 has no hour or
  // minute, only its two-second interval.
  WriteWholeFile(
      home.File("jobs.reg"),
      "REGEDIT4\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\AtTime]\r\n"
      "\"sJobName\"=\"AtTime\"\r\n\"iFrequency\"=\"1\"\r\n"
      "\"iHour\"=\"10\"\r\n\"iMin\"=\"30\"\r\n"
      "\"sProgram\"=\"/bin/sh\"\r\n"
      "\"sCommand Line\"=\"-c 'echo fixed >> " +
          out +
          "'\"\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\Every2]\r\n"
          "\"sJobName\"=\"Every2\"\r\n\"iFrequency\"=\"1\"\r\n"
          "\"iCustomTimeType\"=\"6\"\r\n\"iCustomTimeHourMin\"=\"2\"\r\n"
          "\"sProgram\"=\"/bin/true\"\r\n\r\n");
  ASSERT_EQ(RunToEnd({VXCTL_PATH, "--home", home.path(), "reg", "import", home.File("jobs.reg")}),
            0);

  // Three seconds before AtTime is due at 10:30.
  std::vector<std::string> env = FakeTimeEnvironment("2002-04-15 10:29:57");
  ChildProcess service({VXSVC_PATH, "--home", home.path()}, env);
  std::string log_path = home.File("log/vxrun.log");
  // The job name and the exit code are both part of the text, so another job's line or a failed
  // run doesn't count.
  auto ended = [&](const std::string& job) {
    return ReadWholeFile(log_path).find("(" + job + ") Job ended successfully, exit code: 0\r\n") !=
           std::string::npos;
  };
  // Either job may end first, and Every2 may have run several times by then.
  ASSERT_TRUE(WaitUntil([&] { return ended("AtTime") && ended("Every2"); }, 30'000))
      << ReadWholeFile(log_path) << service.Stderr();
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);

  // Equality shows exactly one run; a second would have appended another line.
  EXPECT_EQ(ReadWholeFile(out), "fixed\n");
  std::string log = ReadWholeFile(log_path);
  EXPECT_THAT(log, HasSubstr("() Vantorix startup procedure. There are 2 jobs for this day.\r\n"));
  EXPECT_THAT(log, HasSubstr("(AtTime) Job  started ok \"/bin/sh -c 'echo fixed >> " + out));
  // Opened after the service has exited, so these reads see what it left in the store.
  HiveSet hives(home.path());
  StoreSource source{false, "", Hive::kLocalMachine, &hives};
  TBrellRegIniFile store(source, "Software\\Brell Software\\Vantorix\\TimedJobs");
  EXPECT_EQ(store.ReadText("AtTime", "sLastEndDate", ""), "2002-04-15");
  // The seconds are cut off because the exact end varies: 10:30:02 gives 10:30. A missing value
  // gives an empty string, which fails the comparison.
  EXPECT_EQ(store.ReadText("AtTime", "sLastEndTime", "").substr(0, 5), "10:30");
  EXPECT_EQ(store.ReadText("AtTime", "bLastStartStatus", ""), "1");
  EXPECT_EQ(store.ReadText("Every2", "bLastStartStatus", ""), "1");
}

}  // namespace
}  // namespace vx
