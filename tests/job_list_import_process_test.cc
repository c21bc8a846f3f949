// vxctl import killed midway: a job list file is in the store whole or not at all.

#include <signal.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/hive_set.h"
#include "store/brell_reg_ini_file.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

constexpr int kJobs = 3000;

TEST(JobListImportProcessTest, KilledAtAnyMomentLeavesNoneOrAllJobs) {
  TempDir home;
  std::string file = "[SaveFileInfo]\r\nsFileType=Vantorix Job List Save File\r\n";
  for (int i = 0; i < kJobs; ++i) {
    std::string name = "Job" + std::to_string(i);
    file += "[" + name + "]\r\nsJobName=" + name +
            "\r\niFrequency=1\r\niHour=22\r\nsProgram=/bin/true\r\nsCommand Line=-x " + name +
            "\r\n";
  }
  WriteWholeFile(home.File("jobs.vxl"), file);
  HiveSet hives(home.path());
  StoreSource source{false, "", Hive::kLocalMachine, &hives};
  TBrellRegIniFile root(source, kRootKey);
  // Its debug lines, one per job written, show how far an import has come.
  root.WriteText("Config", "bLogDebugInfo", "1");
  root.WriteText("Config", "bSaveDebug", "1");
  auto progress = [&] {
    std::string debug = ReadWholeFile(home.File("log/vxdebug.log"));
    int lines = 0;
    for (size_t at = debug.find(" jobs added."); at != std::string::npos;
         at = debug.find(" jobs added.", at + 1)) {
      ++lines;
    }
    return lines;
  };

  // Kills at the start, at points along the writes, and once every job has been written.
  for (int kill_at : {0, 1, 700, 1500, 2400, 2999, kJobs}) {
    root.EraseKey("TimedJobs");
    WriteWholeFile(home.File("log/vxdebug.log"), "");
    ChildProcess vxctl({VXCTL_PATH, "--home", home.path(), "import", home.File("jobs.vxl")});
    WaitUntil([&] { return progress() >= kill_at; }, 20'000);
    vxctl.Signal(SIGKILL);
    vxctl.Wait(20'000);
    std::vector<std::string> jobs;
    TBrellRegIniFile(source, std::string(kRootKey) + "\\TimedJobs").ListSubkeys(&jobs);
    EXPECT_TRUE(jobs.empty() || jobs.size() == kJobs)
        << jobs.size() << " jobs after a kill at " << kill_at << " written";
  }
}

}  // namespace
}  // namespace vx
