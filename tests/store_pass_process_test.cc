// The store under the service's passes: a service killed with SIGKILL at random
// moments starts no due time twice, keeps every start its programs saw, and
// loses no write vxctl acknowledged; what vxctl writes, the next pass reads;
// and a long copy holds no write lock that would keep vxctl waiting.

#include <signal.h>
#include <time.h>

#include <map>
#include <memory>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/hive_set.h"
#include "service/mainform.h"
#include "store/brell_reg_ini_file.h"
#include "testing/child_process.h"
#include "testing/fake_clock.h"
#include "testing/fake_process_launcher.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"
#include "tests/run_vxctl.h"

namespace vx {
namespace {

constexpr char kJobKey[] = "[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\";
constexpr char kTestKey[] = "HKLM\\Software\\Store Pass Test";

class StorePassProcessTest : public ::testing::Test {
 protected:
  int Vxctl(std::vector<std::string> args, std::string* out = nullptr) {
    return RunVxctl(home_.path(), std::move(args), out);
  }
  // A job whose program appends its name to ran.txt.
  std::string Job(const std::string& name, const std::string& values) {
    return std::string(kJobKey) + name + "]\r\n\"sJobName\"=\"" + name +
           "\"\r\n\"iFrequency\"=\"1\"\r\n" + values + "\"sProgram\"=\"/bin/sh\"\r\n" +
           "\"sCommand Line\"=\"-c 'echo " + name + " >> " + home_.File("ran.txt") + "'\"\r\n\r\n";
  }
  void Import(const std::string& jobs) {
    WriteWholeFile(home_.File("jobs.reg"), "REGEDIT4\r\n\r\n" + jobs);
    ASSERT_EQ(Vxctl({"reg", "import", home_.File("jobs.reg")}), 0);
  }
  // How often each job's program ran.
  std::map<std::string, int> Runs() {
    std::map<std::string, int> runs;
    std::istringstream lines(ReadWholeFile(home_.File("ran.txt")));
    for (std::string line; std::getline(lines, line);) ++runs[line];
    return runs;
  }
  std::string Read(const std::string& key, const std::string& name) {
    HiveSet hives(home_.path());
    StoreSource source{false, "", Hive::kLocalMachine, &hives};
    return TBrellRegIniFile(source, key).ReadText("", name, "<missing>");
  }

  TempDir home_;
};

TEST_F(StorePassProcessTest, KilledAtRandomMomentsNoDueTimeStartsTwiceAndNoAckedWriteIsLost) {
  // One fixed-time job for each of the coming seconds (second 0 stands for a
  // whole minute, so it is left out) and one that runs every second.
  constexpr int kSeconds = 40;
  time_t first = time(nullptr) + 3;
  std::vector<std::string> fixed;
  std::string jobs = Job("Every", "\"iCustomTimeType\"=\"6\"\r\n\"iCustomTimeHourMin\"=\"1\"\r\n");
  for (int k = 0; k < kSeconds; ++k) {
    time_t at = first + k;
    struct tm local;
    localtime_r(&at, &local);
    if (local.tm_sec == 0) continue;
    fixed.push_back("At" + std::to_string(k));
    jobs += Job(fixed.back(), "\"iHour\"=\"" + std::to_string(local.tm_hour) + "\"\r\n\"iMin\"=\"" +
                                  std::to_string(local.tm_min) + "\"\r\n\"iSec\"=\"" +
                                  std::to_string(local.tm_sec) + "\"\r\n");
  }
  Import(jobs);

  // Two writers keep setting values with vxctl and note each acknowledged one.
  std::vector<std::unique_ptr<ChildProcess>> writers;
  for (const char* writer : {"a", "b"}) {
    writers.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        "/bin/sh", "-c",
        std::string("i=0; while :; do i=$((i+1)); '") + VXCTL_PATH + "' --home '" + home_.path() +
            "' reg set '" + kTestKey + "' " + writer + "$i $i >/dev/null 2>&1 && echo $i >> '" +
            home_.File(std::string("acked-") + writer) + "'; done"}));
  }

  // Fixed moments, so that every run kills at the same points of the passes' rhythm.
  std::mt19937 random(26);
  std::uniform_int_distribution<int> alive_ms(20, 1500);
  time_t last = first + kSeconds;
  int kills = 0;
  while (time(nullptr) < last) {
    ChildProcess service({VXSVC_PATH, "--home", home_.path()});
    WaitUntil([] { return false; }, alive_ms(random));
    service.Signal(SIGKILL);
    ASSERT_EQ(service.Wait(20'000), 128 + SIGKILL);
    ++kills;
    // Back in a later second: a start inside the killed second is the
    // restart's own rule, which reads the recorded last start.
    time_t killed = time(nullptr);
    WaitUntil([&] { return time(nullptr) > killed; }, 5'000);
  }
  {
    ChildProcess service({VXSVC_PATH, "--home", home_.path()});
    WaitUntil([&] { return time(nullptr) > last + 1; }, 20'000);
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(20'000), 0);
  }
  for (auto& writer : writers) {
    writer->Signal(SIGKILL);
    writer->Wait(20'000);
  }
  EXPECT_GE(kills, 10);

  std::map<std::string, int> runs = Runs();
  int fixed_runs = 0;
  std::string group = "Software\\Brell Software\\Vantorix\\TimedJobs\\";
  for (const std::string& job : fixed) {
    EXPECT_LE(runs[job], 1) << job;
    // A program that ran had its start committed before it was spawned.
    if (runs[job] == 1) {
      EXPECT_NE(Read(group + job, "sLastStartTime"), "<missing>") << job;
    }
    fixed_runs += runs[job];
  }
  EXPECT_GT(fixed_runs, 0);

  int acked = 0;
  for (const char* writer : {"a", "b"}) {
    std::istringstream lines(ReadWholeFile(home_.File(std::string("acked-") + writer)));
    for (std::string i; std::getline(lines, i); ++acked) {
      EXPECT_EQ(Read(std::string(kTestKey).substr(5), writer + i), i) << writer << i;
    }
  }
  EXPECT_GT(acked, 0);
}

TEST_F(StorePassProcessTest, WhatVxctlWritesTheNextPassReads) {
  Import(Job("Demo", "\"iCustomTimeType\"=\"5\"\r\n"));
  ChildProcess service({VXSVC_PATH, "--home", home_.path()});
  std::string root = "Software\\Brell Software\\Vantorix";
  ASSERT_TRUE(
      WaitUntil([&] { return Read(root + "\\NT Service", "sLastEnd") == "still active"; }, 20'000))
      << service.Stderr();
  std::string log = home_.File("log/vxrun.log");
  auto ended = [&] {
    int count = 0;
    std::string text = ReadWholeFile(log);
    for (size_t at = 0; (at = text.find("(Demo) Job ended", at)) != std::string::npos; ++at)
      ++count;
    return count;
  };
  // Each request is the service's own cleared value overwritten by vxctl.
  for (int round = 1; round <= 3; ++round) {
    ASSERT_EQ(Vxctl({"reg", "set", "HKLM\\" + root + "\\Config", "sRunJobNow", "Demo"}), 0);
    ASSERT_TRUE(WaitUntil([&] { return ended() == round; }, 20'000)) << round << ReadWholeFile(log);
    EXPECT_EQ(Read(root + "\\Config", "sRunJobNow"), "");
  }
  EXPECT_EQ(Runs()["Demo"], 3);
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);
}

// The copy job started in a pass that has written (the cleared run-now value):
// while it copies, vxctl writes and sees that pass's write committed.
TEST(StorePassCopyTest, ALongCopyKeepsNoWriteLockFromVxctl) {
  StoreFixture fixture;
  std::string source = fixture.home() + "/big.bin";
  WriteWholeFile(source, std::string(3 << 20, 'x'));
  fixture.AddJob("Copy", {{"iJobType", "4"},
                          {"iCustomTimeType", "5"},
                          {"sSysSourceFileName0", source},
                          {"sSysTargetFileName0", fixture.home() + "/out/"}});
  FakeClock clock(At(2002, 4, 15, 10, 30, 10));
  FakeProcessLauncher launcher;
  TMainform service(fixture.home(), &clock, &fixture.hives(), &launcher);
  service.Start();
  std::string root = "HKLM\\Software\\Brell Software\\Vantorix";
  int pumps = 0;
  int written = -1;
  std::string run_now;
  service.SetPump([&] {
    if (pumps++ > 0) return;
    written =
        RunToEnd({VXCTL_PATH, "--home", fixture.home(), "reg", "set", kTestKey, "during", "copy"});
    RunToEnd({VXCTL_PATH, "--home", fixture.home(), "reg", "get", root + "\\Config", "sRunJobNow"},
             &run_now);
  });
  fixture.Set("Config", {{"bLogDebugInfo", "1"}, {"bSaveDebug", "1"}, {"sRunJobNow", "Copy"}});
  for (int i = 0; i < 3 && pumps == 0; ++i) {
    clock.AdvanceSeconds(1);
    service.Tick();
  }
  EXPECT_GT(pumps, 1) << "the copy ran" << ReadWholeFile(fixture.home() + "/log/vxrun.log")
                      << ReadWholeFile(fixture.home() + "/log/vxdebug.log");
  EXPECT_EQ(written, 0) << "vxctl was not kept waiting";
  EXPECT_EQ(run_now, "\n") << "the pass's write was committed before the copy began";
  EXPECT_EQ(ReadWholeFile(fixture.home() + "/out/big.bin").size(), size_t{3} << 20);
  service.Stop();
}

}  // namespace
}  // namespace vx
