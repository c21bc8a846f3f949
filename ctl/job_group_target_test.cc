/*
 * Checks which registry writes raise the change signal for the group the service starts with.
 * Raised() clears the signal, runs one reg command, hands the keys it wrote to
 * RaiseChangeSignalFor and reads the signal back. The group follows the settings in the store, so
 * the same write can count in one test and not in another.
 */
#include "ctl/job_group_target.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ctl/reg_commands.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

class ChangeSignalTest : public ::testing::Test {
 protected:
  // Runs a reg command as vxctl does and tells whether it raised the signal.
  bool Raised(const std::function<int(RegCommands&)>& command) {
    // Starting from 0 means that a 1 read at the end was raised by this command.
    fixture_.Set("NT Service", {{"bNewJobsToRead", "0"}});
    std::ostringstream out, err;
    RegCommands commands(&fixture_.hives(), out, err);
    EXPECT_EQ(command(commands), kExitOk) << err.str();
    // The keys are asked for after the command has run, since it is the command that records them.
    RaiseChangeSignalFor(fixture_.home(), &fixture_.hives(), commands.written_keys());
    return fixture_.Get("NT Service", "bNewJobsToRead") == "1";
  }

  StoreFixture fixture_;
};

constexpr char kJobs[] = "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs";

TEST_F(ChangeSignalTest, JobWritesRaiseItAndOtherWritesDoNot) {
  std::string job = std::string(kJobs) + "\\Daily";
  EXPECT_TRUE(Raised([&](RegCommands& c) { return c.Set(job, "iHour", "10", "REG_SZ"); }));
  EXPECT_TRUE(Raised([&](RegCommands& c) {
    std::string name = "iHour";
    return c.Delete(job, &name);
  }));
  EXPECT_TRUE(Raised([&](RegCommands& c) { return c.Delete(job, nullptr); }));
  EXPECT_FALSE(Raised([&](RegCommands& c) {
    return c.Set("HKLM\\Software\\Brell Software\\Vantorix\\Config", "bLogDebugInfo", "1",
                 "REG_SZ");
  }));
  EXPECT_FALSE(Raised([&](RegCommands& c) {
    return c.Set(std::string(kJobs) + "Old\\Daily", "iHour", "10", "REG_SZ");
  })) << "a key whose name only begins like the group's";
  EXPECT_FALSE(Raised([&](RegCommands& c) {
    return c.Set("HKCU\\Software\\Brell Software\\Vantorix\\TimedJobs\\Daily", "iHour", "10",
                 "REG_SZ");
  })) << "the other hive";

  // The file holds a key outside the group first and a job second, so the search has to go past a
  // key that does not match.
  std::string file = fixture_.home() + "/jobs.reg";
  WriteWholeFile(file,
                 "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n\"a\"=\"1\"\r\n\r\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\X]"
                 "\r\n\"sJobName\"=\"X\"\r\n");
  EXPECT_TRUE(Raised([&](RegCommands& c) { return c.Import(file); }));
}

TEST_F(ChangeSignalTest, FollowsTheGroupTheServiceStartsWith) {
  // These settings move the group from TimedJobs to Night, a key beside it, so a write to a job in
  // TimedJobs no longer counts.
  fixture_.Set("Config", {{"iStartupGroup", "1"}, {"sLastGroup", "Night"}});
  EXPECT_FALSE(Raised([&](RegCommands& c) {
    return c.Set(std::string(kJobs) + "\\Daily", "iHour", "10", "REG_SZ");
  }));
  EXPECT_TRUE(Raised([&](RegCommands& c) {
    return c.Set("HKLM\\Software\\Brell Software\\Vantorix\\Night\\Daily", "iHour", "10", "REG_SZ");
  }));
}

}  // namespace
}  // namespace vx
