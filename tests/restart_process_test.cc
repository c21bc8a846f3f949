// vxsvc killed (kill -9) and started again and again while run-late jobs come
// due: every due time is started once, never twice, whatever moment the kill
// comes at, and one that passed while the service was down is caught up.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "platform/date_time.h"
#include "platform/hive_set.h"
#include "store/brell_reg_ini_file.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

std::string FakeTimeText(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// Lines of the programs' own record, counted by text (beside, not in, the
// service's own runs/ folder of run output).
std::map<std::string, int> Runs(const std::string& path) {
  std::map<std::string, int> runs;
  std::istringstream lines(ReadWholeFile(path));
  for (std::string line; std::getline(lines, line);) ++runs[line];
  return runs;
}

TEST(RestartProcessTest, KilledAndRestartedItStartsEachDueTimeOnce) {
  TempDir home;
  std::string runs_path = home.File("started.txt");
  struct Job {
    const char* name;
    std::vector<std::pair<const char*, const char*>> values;
  };
  const Job jobs[] = {
      {"Fixed0", {{"iHour", "10"}, {"iMin", "1"}}},
      {"Fixed10", {{"iHour", "10"}, {"iMin", "1"}, {"iSec", "10"}}},
      {"Fixed20", {{"iHour", "10"}, {"iMin", "1"}, {"iSec", "20"}}},
      {"Fixed30", {{"iHour", "10"}, {"iMin", "1"}, {"iSec", "30"}}},
      {"Fixed40", {{"iHour", "10"}, {"iMin", "1"}, {"iSec", "40"}}},
      {"Listed15", {{"iCustomTimeType", "2"}, {"sCustomTime0", "10:01:15"}}},
      {"Listed35", {{"iCustomTimeType", "2"}, {"sCustomTime0", "10:01:35"}}},
      {"Minute", {{"iCustomTimeType", "1"}, {"sCustomTime0", "1"}}},
  };
  {
    HiveSet hives(home.path());
    StoreSource source{false, "", Hive::kLocalMachine, &hives};
    TBrellRegIniFile store(source, std::string(kRootKey) + "\\TimedJobs");
    for (const Job& job : jobs) {
      store.WriteText(job.name, "sJobName", job.name);
      store.WriteText(job.name, "iFrequency", "1");
      store.WriteText(job.name, "iRunLate", "5");
      store.WriteText(job.name, "sProgram", "/bin/sh");
      store.WriteText(job.name, "sCommand Line",
                      "-c 'echo " + std::string(job.name) + " >> " + runs_path + "'");
      for (const auto& [name, value] : job.values) store.WriteText(job.name, name, value);
    }
  }

  // Each run of the service lasts `run_ms` of real time; the service is then
  // killed and stays down for `down_s` seconds of its clock. The clock goes on
  // from where the killed run left it, as a machine's clock would.
  struct Run {
    int run_ms;
    int down_s;
  };
  const Run schedule[] = {
      {2500, 0}, {1200, 3}, {3000, 0}, {700, 6},  {2200, 1}, {1600, 0}, {2600, 4},
      {900, 0},  {3100, 2}, {1400, 5}, {2000, 0}, {1100, 3}, {2700, 1}, {12000, 0},
  };
  LocalDateTime start{2024, 5, 2, 10, 0, 50};
  for (const Run& run : schedule) {
    std::vector<std::string> env = FakeTimeEnvironment(FakeTimeText(start));
    auto began = std::chrono::steady_clock::now();
    {
      ChildProcess service({VXSVC_PATH, "--home", home.path()}, env);
      WaitUntil([] { return false; }, run.run_ms);
      service.Signal(SIGKILL);
      ASSERT_EQ(service.Wait(20'000), 128 + SIGKILL) << service.Stderr();
    }
    auto ran_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - began)
                      .count();
    // Rounded up to the next second: the clock never goes back at a restart.
    start = start.PlusMilliseconds((ran_ms / 1000 + 1 + run.down_s) * 1000);
  }
  // A program started just before the last kill may still be writing.
  WaitUntil([] { return false; }, 500);

  std::map<std::string, int> runs = Runs(runs_path);
  std::string log = ReadWholeFile(home.File("log/vxrun.log"));
  for (const Job& job : jobs) {
    EXPECT_EQ(runs[job.name], 1) << job.name << "\n" << log;
  }
}

}  // namespace
}  // namespace vx
