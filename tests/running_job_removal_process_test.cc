// A job removed or renamed with vxctl while vxsvc runs it: when the run ends,
// the service writes its end values only into a job key that still exists.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/file_info.h"
#include "platform/hive_set.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"
#include "tests/run_vxctl.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Takes a job's key away, or renames it, while its program is still running, then lets the program
// end and looks at which keys are left. Two files steer the order: the program creates "started"
// when it begins and loops until the test creates "release". Between the two, the test runs the
// case's vxctl command and waits until the service has taken up the change.
constexpr char kGroup[] = "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs";

struct RemovalCase {
  std::string what;
  std::vector<std::string> command;
  // The job's key afterwards, "" when none is left.
  std::string new_name;
};

// GoogleTest finds this by its signature and uses it to print the parameter in failure messages.
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.what; }

class RunningJobRemovalTest : public ::testing::TestWithParam<RemovalCase> {
 protected:
  int Vxctl(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    return RunVxctl(home_.path(), std::move(args), out, err);
  }
  // Opens the hives anew on each call, so it sees what vxctl and the service have written since.
  // False also covers a hive that could not be had.
  bool JobKeyExists(const std::string& name) {
    HiveSet hives(home_.path());
    HiveDatabase* hive = hives.Get(Hive::kLocalMachine);
    return hive != nullptr &&
           hive->KeyExists("Software\\Brell Software\\Vantorix\\TimedJobs\\" + name);
  }

  TempDir home_;
};

TEST_P(RunningJobRemovalTest, LeavesNoGhostKeyWhenTheRunEnds) {
  const RemovalCase& c = GetParam();
  std::string started = home_.File("started"), release = home_.File("release");
  // The run lasts exactly as long as the test needs, with no guess at a sleep time.
  ASSERT_EQ(
      Vxctl({"job", "add", "Long", "--every", "2s", "--program", "/bin/sh", "--args",
             "-c 'touch " + started + "; while [ ! -e " + release + " ]; do sleep 0.05; done'"}),
      0);
  ChildProcess service({VXSVC_PATH, "--home", home_.path()});
  std::string log_path = home_.File("log/vxrun.log");
  ASSERT_TRUE(WaitUntil([&] { return StatFile(started).has_value(); }, 30'000))
      << ReadWholeFile(log_path) << service.Stderr();

  std::string err;
  ASSERT_EQ(Vxctl(c.command, nullptr, &err), 0) << c.what << ": " << err;
  // The flag goes back to "0" when the service has read the changed jobs. Releasing the program
  // earlier could let the run end while the service still held the old job list, which is not the
  // case under test.
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::string out;
        return Vxctl({"reg", "get", "HKLM\\Software\\Brell Software\\Vantorix\\NT Service",
                      "bNewJobsToRead"},
                     &out) == 0 &&
               out == "0\n";
      },
      30'000))
      << "the service never took the change signal";
  WriteWholeFile(release, "");
  // The end is logged as "(Long)" in the rename case too, since the run was started under that
  // name.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return ReadWholeFile(log_path).find("(Long) Job ended successfully") != std::string::npos;
      },
      30'000))
      << ReadWholeFile(log_path);
  // The end values are written in the pass that logs the end; the service
  // finishes that pass before it stops.
  service.Signal(SIGTERM);
  ASSERT_EQ(service.Wait(20'000), 0) << service.Stderr();

  EXPECT_FALSE(JobKeyExists("Long")) << c.what << " left a ghost key";
  std::string out;
  Vxctl({"check"}, &out, &err);
  EXPECT_THAT(out + err, Not(HasSubstr("not a job"))) << c.what;
  // After a rename the new key must still hold the job's own values, not merely exist.
  if (!c.new_name.empty()) {
    EXPECT_TRUE(JobKeyExists(c.new_name)) << c.what;
    std::string program;
    EXPECT_EQ(Vxctl({"reg", "get", std::string(kGroup) + "\\" + c.new_name, "sProgram"}, &program),
              0);
    EXPECT_EQ(program, "/bin/sh\n");
  }
}

// The last argument names each test after `what`, so `what` may hold only characters that
// GoogleTest allows in a test name.
INSTANTIATE_TEST_SUITE_P(
    RemovedOrRenamed, RunningJobRemovalTest,
    ::testing::Values(RemovalCase{"JobRemove", {"job", "remove", "Long"}, ""},
                      RemovalCase{
                          "RegDelete", {"reg", "delete", std::string(kGroup) + "\\Long"}, ""},
                      RemovalCase{"JobRename", {"job", "rename", "Long", "Renamed"}, "Renamed"}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return info.param.what; });

}  // namespace
}  // namespace vx
