// vxsvc as a process chains jobs: A ends well, its success action starts B,
// and B's success sets a shared variable.

#include <signal.h>

#include <gtest/gtest.h>

#include "platform/hive_set.h"
#include "store/brell_reg_ini_file.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// Drives the whole chain through the real programs: vxctl imports the jobs, vxsvc runs them, and
// the test reads the results straight from the same home's store.
TEST(ChainingProcessTest, SuccessActionStartsAJobThatSetsAVariable) {
  TempDir home;
  const std::string root = "[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix";
  // A is set for 10:30 and names B as its success file; B names the variable Runs, which starts at
  // 5.
  WriteWholeFile(
      home.File("jobs.reg"),
      "REGEDIT4\r\n\r\n" + root +
          "\\Variables]\r\n"
          "\"VarName0\"=\"Runs\"\r\n\"VarType0\"=\"1\"\r\n\"VarInt0\"=\"5\"\r\n\r\n" +
          root +
          "\\TimedJobs\\A]\r\n"
          "\"sJobName\"=\"A\"\r\n\"iFrequency\"=\"1\"\r\n\"iHour\"=\"10\"\r\n\"iMin\"=\"30\"\r\n"
          "\"sProgram\"=\"/bin/true\"\r\n"
          "\"iPostSuccessCode\"=\"1\"\r\n\"sPostSuccessFile\"=\"B\"\r\n\r\n" +
          root +
          "\\TimedJobs\\B]\r\n"
          "\"sJobName\"=\"B\"\r\n\"iCustomTimeType\"=\"5\"\r\n\"sProgram\"=\"/bin/true\"\r\n"
          "\"bPostSuccUseVar\"=\"1\"\r\n\"sPostSuccVarName\"=\"Runs\"\r\n"
          "\"iPostSuccIncDec\"=\"1\"\r\n\r\n");
  ASSERT_EQ(RunToEnd({VXCTL_PATH, "--home", home.path(), "reg", "import", home.File("jobs.reg")}),
            0);

  // The fake clock starts two seconds before A's time, so the test need not wait long for it.
  ChildProcess service({VXSVC_PATH, "--home", home.path()},
                       FakeTimeEnvironment("2002-04-15 10:29:58"));
  HiveSet hives(home.path());
  StoreSource source{false, "", Hive::kLocalMachine, &hives};
  // A missing value reads as an empty string, so polling simply goes on.
  auto read = [&](const std::string& section, const std::string& name) {
    return TBrellRegIniFile(source, "Software\\Brell Software\\Vantorix")
        .ReadText(section, name, "");
  };
  // 5 raised by one is 6. B's success is the last link, so this one value shows that both jobs
  // ran.
  ASSERT_TRUE(WaitUntil([&] { return read("Variables", "VarInt0") == "6"; }, 30'000))
      << ReadWholeFile(home.File("log/vxrun.log")) << service.Stderr();
  service.Signal(SIGTERM);
  // The service has exited before the jobs' fields are read, so it can no longer be writing them.
  EXPECT_EQ(service.Wait(20'000), 0);
  for (const char* job : {"A", "B"}) {
    std::string section = std::string("TimedJobs\\") + job;
    // The expected date is the fake clock's, not the machine's.
    EXPECT_EQ(read(section, "sLastEndDate"), "2002-04-15") << job;
    EXPECT_EQ(read(section, "bLastStartStatus"), "1") << job;
  }
}

}  // namespace
}  // namespace vx
