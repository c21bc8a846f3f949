// vxsvc under faketime while its clock is stepped back: the service goes on
// at once instead of waiting for the clock to catch up.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ClockStepProcessTest, StepBackOf30SecondsFreezesNothing) {
  TempDir home;
  WriteWholeFile(home.File("jobs.reg"),
                 "REGEDIT4\r\n\r\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\Config]\r\n"
                 "\"bAllowSvcAPIInterface\"=\"1\"\r\n\r\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\Every2]\r\n"
                 "\"sJobName\"=\"Every2\"\r\n\"iFrequency\"=\"1\"\r\n"
                 "\"iCustomTimeType\"=\"6\"\r\n\"iCustomTimeHourMin\"=\"2\"\r\n"
                 "\"sProgram\"=\"/bin/true\"\r\n\r\n");
  ASSERT_EQ(RunToEnd({VXCTL_PATH, "--home", home.path(), "reg", "import", home.File("jobs.reg")}),
            0);

  // faketime reads the file on every clock reading; an "@" time counts on
  // from the program's start, so writing a time 30 s earlier steps it back.
  std::string stamp = home.File("faketime");
  WriteWholeFile(stamp, "@2024-05-02 10:00:00\n");
  ChildProcess service({VXSVC_PATH, "--home", home.path()},
                       {FakeTimePreload(), "FAKETIME_TIMESTAMP_FILE=" + stamp,
                        "FAKETIME_NO_CACHE=1", "FAKETIME_DONT_RESET=1"});
  std::string log_path = home.File("log/vxrun.log");
  auto runs = [&] { return Count(ReadWholeFile(log_path), "(Every2) Job ended successfully"); };
  ASSERT_TRUE(WaitUntil([&] { return runs() >= 1; }, 30'000))
      << ReadWholeFile(log_path) << service.Stderr();

  WriteWholeFile(stamp, "@2024-05-02 09:59:30\n");
  int before = runs();
  // Both come well within the 30 s the clock was set back.
  std::string out, err;
  EXPECT_EQ(RunToEnd({VXCTL_PATH, "--home", home.path(), "log", "--job", "Ops",
                      "answered during the step", "--timeout", "15"},
                     &out, &err),
            0)
      << err;
  EXPECT_TRUE(WaitUntil([&] { return runs() >= before + 2; }, 15'000)) << ReadWholeFile(log_path);
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);

  std::string log = ReadWholeFile(log_path);
  EXPECT_THAT(log, HasSubstr("(Ops) answered during the step\r\n"));
  EXPECT_THAT(log, HasSubstr("() Clock changed: 2024-05-02 10:00:"));
  EXPECT_THAT(log, HasSubstr(" -> 2024-05-02 09:59:"));
}

}  // namespace
}  // namespace vx
