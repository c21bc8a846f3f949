/*
 * Tests the systemctl wrappers without systemd, through a shell script that the fixture writes to
 * a temporary directory and names in VX_SYSTEMCTL. A test puts the answers it wants into a file,
 * calls the functions, and compares both their results and the command lines that the script
 * recorded.
 */
#include "platform/service_manager.h"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "testing/fake_program.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// A fake systemctl that knows one service, "demo.service" ("Demo Service"), records its arguments
// in "calls" and answers is-active from the lines of "states", one line per question, the last one
// for good.
class ServiceManagerTest : public ::testing::Test {
 protected:
  ServiceManagerTest() {
    std::string path = dir_.File("fake-systemctl");
    // The script changes directory first because it uses `states` and `s.new` by relative name.
    // Its is-active branch succeeds only for "active", as the exit code of the real command does.
    WriteFakeProgram(
        path, dir_.File("calls"),
        "cd '" + dir_.path() +
            "'\n"
            "case \"$*\" in\n"
            "  *list-units*) echo 'demo.service loaded active running Demo Service' ;;\n"
            "  *is-active*) s=$(head -n 1 states)\n"
            "    if [ $(wc -l < states) -gt 1 ]; then tail -n +2 states > s.new;"
            " mv s.new states; fi\n"
            "    echo \"$s\"; [ \"$s\" = active ] ;;\n"
            "esac\n");
    setenv("VX_SYSTEMCTL", path.c_str(), 1);
  }
  // The environment belongs to the whole process, so a leftover value would lead later tests to a
  // deleted script.
  ~ServiceManagerTest() override { unsetenv("VX_SYSTEMCTL"); }

  std::string Calls() const { return ReadWholeFile(dir_.File("calls")); }

  TempDir dir_;
};

TEST_F(ServiceManagerTest, FindsTheUnitByItsDescriptionOnAnotherComputer) {
  EXPECT_EQ(ServiceUnitName("db1", "demo service"), "demo.service");
  // No description is "demo"; the match comes from adding ".service" to the name.
  EXPECT_EQ(ServiceUnitName("", "demo"), "demo.service");
  EXPECT_EQ(ServiceUnitName("db1", "No Such Service"), "");
  // rfind with position 0 can match only at the very start, so this checks how the first recorded
  // call begins.
  EXPECT_EQ(Calls().rfind("-H db1 list-units", 0), 0u) << Calls();
}

TEST_F(ServiceManagerTest, ReadsEveryStateOfIsActive) {
  // Each query uses up one line, so this order has to agree with the list below. "maintenance" is
  // a word QueryServiceState has no case for.
  WriteWholeFile(dir_.File("states"),
                 "inactive\nactivating\ndeactivating\nreloading\nfailed\nactive\nmaintenance\n");
  for (ServiceState expected :
       {ServiceState::kStopped, ServiceState::kPending, ServiceState::kPending,
        ServiceState::kPending, ServiceState::kStopped, ServiceState::kRunning,
        ServiceState::kUnknown}) {
    EXPECT_EQ(QueryServiceState("db1", "demo.service"), expected);
  }
  EXPECT_EQ(QueryServiceState("", ""), ServiceState::kUnknown);
}

TEST_F(ServiceManagerTest, AsksForAChangeWithoutWaiting) {
  EXPECT_TRUE(RequestServiceChange("db1", "demo.service", true).ok());
  EXPECT_TRUE(RequestServiceChange("", "demo.service", false).ok());
  EXPECT_FALSE(RequestServiceChange("db1", "", true).ok());
  // Two lines for three requests: the one with an empty unit never reached systemctl.
  EXPECT_EQ(Calls(), "-H db1 start --no-block demo.service\nstop --no-block demo.service\n");
}

}  // namespace
}  // namespace vx
