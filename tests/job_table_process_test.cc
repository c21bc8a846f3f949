// vxsvc as a process with a full job table: 501 running programs and one more job.

#include <signal.h>

#include <cstdio>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/hive_set.h"
#include "store/brell_reg_ini_file.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(JobTableProcessTest, AChangeSignalWithEveryRecordRunningLoadsNoMore) {
  TempDir home;
  // Every-second jobs whose programs outlast the test; they end by themselves afterwards.
  std::string reg =
      "REGEDIT4\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\Config]\r\n"
      "\"bLogDebugInfo\"=\"1\"\r\n\"bSaveDebug\"=\"1\"\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\NT Service]\r\n"
      "\"bNewJobsToRead\"=\"0\"\r\n\r\n";
  for (int i = 0; i < 501; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Run%03d", i);
    reg += std::string("[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\") +
           name + "]\r\n\"sJobName\"=\"" + name +
           "\"\r\n\"iFrequency\"=\"1\"\r\n\"iCustomTimeType\"=\"6\"\r\n"
           "\"iCustomTimeHourMin\"=\"1\"\r\n\"sProgram\"=\"/bin/sleep\"\r\n"
           "\"sCommand Line\"=\"90\"\r\n\r\n";
  }
  WriteWholeFile(home.File("jobs.reg"), reg);
  ASSERT_EQ(RunToEnd({VXCTL_PATH, "--home", home.path(), "reg", "import", home.File("jobs.reg")}),
            0);

  ChildProcess service({VXSVC_PATH, "--home", home.path()});
  std::string log_path = home.File("log/vxrun.log");
  // A few seconds on an idle machine, far longer on a loaded one.
  ASSERT_TRUE(
      WaitUntil([&] { return Count(ReadWholeFile(log_path), "Job  started ok") >= 501; }, 60'000))
      << service.Stderr();

  HiveSet hives(home.path());
  StoreSource source{false, "", Hive::kLocalMachine, &hives};
  TBrellRegIniFile store(source, kRootKey);
  store.WriteText("TimedJobs\\Late", "sJobName", "Late");
  store.WriteText("TimedJobs\\Late", "iFrequency", "1");
  store.WriteFlag("NT Service", "bNewJobsToRead", true);
  // vxctl's import raised the change signal too, so the list may have been
  // rebuilt once already: wait for the rebuild that meets the new job.
  std::string late_line = "(Late) Debug,  Too many jobs to load, hit max of: 500\r\n";
  ASSERT_TRUE(WaitUntil(
      [&] {
        return ReadWholeFile(home.File("log/vxdebug.log")).find(late_line) != std::string::npos;
      },
      20'000))
      << "vxsvc exit code (-1: running): " << service.Wait(0) << "\n"
      << service.Stderr();
  EXPECT_THAT(ReadWholeFile(log_path),
              ::testing::HasSubstr("() Job list rebuild, 500 jobs in queue\r\n"));
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0) << service.Stderr();
}

}  // namespace
}  // namespace vx
