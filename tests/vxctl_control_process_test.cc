// vxctl commands a running vxsvc through the outside-control mailbox.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

// Each test gets its own home directory, which vxctl and the service share; that store and its log
// are what the tests inspect.
class VxctlControlTest : public ::testing::Test {
 protected:
  int Vxctl(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    // Puts the program and the home in front, so {"run", "Demo"} becomes VXCTL_PATH --home <dir>
    // run Demo. The list is taken by value, so the caller's own is unchanged.
    args.insert(args.begin(), {VXCTL_PATH, "--home", home_.path()});
    return RunToEnd(args, out, err);
  }
  std::string JobLog() { return ReadWholeFile(home_.File("log/vxrun.log")); }
  TempDir home_;
};

// Walks one job through the mailbox in order: interface off, interface on with no service, then a
// running service. Each stage relies on the store as the stage before left it.
TEST_F(VxctlControlTest, RunHoldAndRefusals) {
  ASSERT_EQ(Vxctl({"reg", "set", "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs\\Demo",
                   "sJobName", "Demo"}),
            0);
  ASSERT_EQ(Vxctl({"reg", "set", "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs\\Demo",
                   "iCustomTimeType", "5"}),
            0);
  ASSERT_EQ(Vxctl({"reg", "set", "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs\\Demo",
                   "sProgram", "/bin/true"}),
            0);
  std::string out, err;
  // The interface is off by default: said plainly, nothing sent.
  EXPECT_EQ(Vxctl({"run", "Demo"}, &out, &err), 2);
  EXPECT_THAT(err, HasSubstr("outside-control interface is off"));
  ASSERT_EQ(Vxctl({"reg", "set", "HKLM\\Software\\Brell Software\\Vantorix\\Config",
                   "bAllowSvcAPIInterface", "1"}),
            0);
  // No service to take it: a timeout, and the command waits in the mailbox.
  EXPECT_EQ(Vxctl({"suspend", "--timeout", "1"}, &out, &err), 4);
  // Gets 2 and not 4: the suspend that timed out still occupies the mailbox, so resume is refused
  // instead of waiting out its own second.
  EXPECT_EQ(Vxctl({"resume", "--timeout", "1"}, &out, &err), 2) << "a command is pending";
  // Puts the action back to 0 by hand, so that the suspend left pending is not waiting for the
  // service started next.
  ASSERT_EQ(Vxctl({"reg", "set", "HKLM\\Software\\Brell Software\\Vantorix\\Svc API Interface",
                   "iAPIAction", "0"}),
            0);

  ChildProcess service({VXSVC_PATH, "--home", home_.path()});
  // A loaded machine may take a while to start the service; the commands then
  // wait for it as long as they are told to.
  ASSERT_TRUE(WaitUntil(
      [&] {
        // Declared inside the lambda, so every poll starts with an empty string. The exit code is
        // ignored because a get that fails while the value is not there yet simply does not match,
        // and the poll goes on.
        std::string state;
        Vxctl({"reg", "get", "HKLM\\Software\\Brell Software\\Vantorix\\NT Service", "sLastEnd"},
              &state);
        return state == "still active\n";
      },
      30'000));
  // Success here is not taken as proof that the program has finished, so its end is looked for
  // separately in the job log, for up to a minute.
  EXPECT_EQ(Vxctl({"run", "Demo", "--timeout", "60"}, &out, &err), 0) << err;
  EXPECT_EQ(out, "carried out\n");
  EXPECT_TRUE(WaitUntil(
      [&] {
        return JobLog().find("(Demo) Job ended successfully, exit code: 0") != std::string::npos;
      },
      60'000))
      << JobLog();
  EXPECT_EQ(Vxctl({"hold", "Demo", "--timeout", "60"}, &out, &err), 0);
  EXPECT_EQ(
      Vxctl({"reg", "get", "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs\\Demo", "iHold"},
            &out),
      0);
  EXPECT_EQ(out, "1\n");
  // Two kinds of refusal: a job that is not in the list gives 1, while a value that is not a
  // number gives 2.
  EXPECT_EQ(Vxctl({"set-job", "Nobody", "iHour", "3", "--timeout", "60"}, &out, &err), 1);
  EXPECT_THAT(err, HasSubstr("not in the job list"));
  EXPECT_EQ(Vxctl({"set-job", "Demo", "iHour", "three"}, &out, &err), 2);
  EXPECT_EQ(Vxctl({"log", "--job", "Ops", "hello from vxctl", "--timeout", "60"}, &out, &err), 0);
  // Read once, without polling: the line has to be in the log file by the time vxctl returns 0.
  EXPECT_THAT(JobLog(), HasSubstr("(Ops) hello from vxctl\r\n"));
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);
}

// Sets up the refresh in the store before the service starts, lets one refresh pass without a
// file, then drops a job list and follows it into the store, the log and the status output.
TEST_F(VxctlControlTest, StatusAndAJobListFileDroppedIntoTheRefreshPath) {
  const std::string config = "HKLM\\Software\\Brell Software\\Vantorix\\Config";
  const std::string drop = home_.File("incoming.vxl");
  ASSERT_EQ(Vxctl({"reg", "set", config, "bAutoFileRefresh", "1"}), 0);
  ASSERT_EQ(Vxctl({"reg", "set", config, "iAutoFileRefreshMins", "0"}), 0);
  ASSERT_EQ(Vxctl({"reg", "set", config, "sFileRefreshFileName", drop}), 0);
  ASSERT_EQ(Vxctl({"reg", "set", config, "bFileRefreshDelete", "1"}), 0);
  ASSERT_EQ(Vxctl({"reg", "set", "HKLM\\Software\\Brell Software\\Vantorix\\NT Service",
                   "bNewJobsToRead", "0"}),
            0);
  // The service starts at 10:29:57 in its own time, three seconds before a full minute and well
  // before the dropped job's hour, 23.
  ChildProcess service({VXSVC_PATH, "--home", home_.path()},
                       FakeTimeEnvironment("2002-04-15 10:29:57"));
  // Reads the log afresh on each call and counts the refresh lines. Searching again from one past
  // the last match counts every line once.
  auto refreshes = [&] {
    std::string log = JobLog();
    int n = 0;
    for (size_t at = log.find("File AutoRefresh Procedure executed."); at != std::string::npos;
         at = log.find("File AutoRefresh Procedure executed.", at + 1)) {
      ++n;
    }
    return n;
  };
  // The file is written only after a first refresh has been logged, so that one cannot have
  // imported it; the wait for a count of two is for a later refresh.
  ASSERT_TRUE(WaitUntil([&] { return refreshes() >= 1; }, 20'000)) << JobLog();
  WriteWholeFile(drop,
                 "[SaveFileInfo]\r\nsFileType=Vantorix Job List Save File\r\n"
                 "[Dropped]\r\nsJobName=Dropped\r\niFrequency=1\r\niHour=23\r\n"
                 "sProgram=/bin/true\r\n");
  ASSERT_TRUE(WaitUntil([&] { return refreshes() >= 2; }, 90'000)) << JobLog();
  std::string out, err;
  EXPECT_EQ(
      Vxctl({"reg", "get", "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs\\Dropped", "iHour"},
            &out),
      0);
  EXPECT_EQ(out, "23\n");
  EXPECT_EQ(ReadWholeFile(drop), "") << "deleted after a complete import";
  EXPECT_THAT(JobLog(), HasSubstr("There are 1 jobs for this day."));

  EXPECT_EQ(Vxctl({"status", "--json"}, &out, &err), 0) << err;
  EXPECT_THAT(out, HasSubstr("\"service\": {\"state\": \"running\""));
  EXPECT_THAT(out, HasSubstr("{\"name\": \"Dropped\", \"status\": \"\", \"hold\": \"0\""));
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);
}

}  // namespace
}  // namespace vx
