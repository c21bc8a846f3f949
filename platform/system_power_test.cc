#include "platform/system_power.h"

#include <stdlib.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "testing/fake_program.h"
#include "testing/temp_dir.h"
#include "testing/test_name.h"

namespace vx {
namespace {

// Fake systemctl and loginctl that record their arguments in "calls" and exit with the code in
// "<name>-code" (0 when missing): nothing here may stop or log off the machine.
class SystemPowerTest : public ::testing::Test {
 protected:
  SystemPowerTest() {
    for (const char* name : {"systemctl", "loginctl"}) {
      // The calls name the command: the arguments of systemctl and of loginctl go to one file.
      WriteFakeProgram(
          dir_.File(std::string("fake-") + name), dir_.File(std::string(name) + "-calls"),
          "echo " + std::string(name) + " \"$@\" >> '" + dir_.File("calls") + "'\nexit $(cat '" +
              dir_.path() + "/" + name + "-code' 2>/dev/null || echo 0)\n");
    }
    setenv("VX_SYSTEMCTL", dir_.File("fake-systemctl").c_str(), 1);
    setenv("VX_LOGINCTL", dir_.File("fake-loginctl").c_str(), 1);
  }
  ~SystemPowerTest() override {
    unsetenv("VX_SYSTEMCTL");
    unsetenv("VX_LOGINCTL");
  }

  std::string Calls() const { return ReadWholeFile(dir_.File("calls")); }

  TempDir dir_;
};

struct PowerCase {
  std::string what;
  unsigned flags;
  // "LOGOFF" stands for loginctl's request for this account.
  std::string call;
};
void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.what; }

class PowerRequestTest : public SystemPowerTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerRequestTest, RunsTheRequestOfTheFlags) {
  const PowerCase& c = GetParam();
  EXPECT_TRUE(RequestShutdown(c.flags).ok());
  std::string expected =
      c.call == "LOGOFF" ? "loginctl terminate-user " + std::to_string(getuid()) : c.call;
  EXPECT_EQ(Calls(), expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Flags, PowerRequestTest,
    ::testing::Values(PowerCase{"halt forced", kShutdownHalt | kShutdownForce,
                                "systemctl --check-inhibitors=no halt"},
                      PowerCase{"power off waits for inhibitors without force",
                                kShutdownHalt | kShutdownPowerOff, "systemctl poweroff"},
                      PowerCase{"reboot without force", kShutdownReboot, "systemctl reboot"},
                      PowerCase{"reboot forced", kShutdownReboot | kShutdownForce,
                                "systemctl --check-inhibitors=no reboot"},
                      PowerCase{"log off forced", kShutdownForce, "LOGOFF"},
                      PowerCase{"log off", kShutdownLogOff, "LOGOFF"}),
    NameFromWhat());

TEST_F(SystemPowerTest, ARefusedRequestSaysWhichCommandEndedHow) {
  WriteWholeFile(dir_.File("systemctl-code"), "1\n");
  Status status = RequestShutdown(kShutdownReboot);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.code(), 1);
  EXPECT_EQ(status.message(), dir_.File("fake-systemctl") + " ended with exit code 1");
}

}  // namespace
}  // namespace vx
