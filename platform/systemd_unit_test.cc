/*
 * Checks the unit text against a full literal copy, the install and uninstall steps in a temporary
 * folder, and the text once more with systemd's own verifier where that is present. The three
 * tests share one set of settings that keeps them away from the machine's real units.
 */
#include "platform/systemd_unit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

UnitSettings Unit(const std::string& dir) {
  UnitSettings unit;
  unit.unit_dir = dir;
  // No such program exists in the fresh folder, so the daemon reload is skipped and counts as
  // success.
  unit.systemctl = dir + "/no-systemctl";
  unit.name = "Mainform";
  unit.description = "Vantorix NT Service";
  unit.exec_path = "/bin/true";
  unit.home = "/var/lib/vantorix";
  return unit;
}

TEST(SystemdUnitTest, ANotifyServiceWithAWatchdogRestartedAfterAFailureAndEnableable) {
  TempDir dir;
  // The numbers are written out rather than taken from the constants, so a changed limit or
  // timeout shows up here.
  EXPECT_EQ(UnitText(Unit(dir.path())),
            "[Unit]\n"
            "Description=Vantorix NT Service\n"
            "Wants=network-online.target\n"
            "After=network-online.target time-sync.target\n"
            "StartLimitIntervalSec=600\n"
            "StartLimitBurst=5\n"
            "\n"
            "[Service]\n"
            "Type=notify\n"
            "NotifyAccess=main\n"
            "ExecStart=\"/bin/true\" --home \"/var/lib/vantorix\"\n"
            "KillSignal=SIGTERM\n"
            "KillMode=process\n"
            "Restart=on-failure\n"
            "RestartSec=10\n"
            "WatchdogSec=60\n"
            "\n"
            "[Install]\n"
            "WantedBy=multi-user.target\n");
}

TEST(SystemdUnitTest, InstallWritesTheTextAndUninstallRemovesIt) {
  TempDir dir;
  UnitSettings unit = Unit(dir.path());
  // A blank and a percent sign in one path test both the quoting and the doubling: 100% must
  // appear as 100%% in the file.
  unit.home = "/var/lib/vantorix 100%";
  std::string error;
  ASSERT_TRUE(InstallUnit(unit, &error)) << error;
  std::string path = dir.File("Mainform.service");
  EXPECT_EQ(ReadWholeFile(path), UnitText(unit));
  EXPECT_THAT(ReadWholeFile(path), HasSubstr(" --home \"/var/lib/vantorix 100%%\"\n"));
  ASSERT_TRUE(UninstallUnit(unit, &error)) << error;
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(SystemdUnitTest, SystemdAcceptsTheUnit) {
  const char* analyze = "/usr/bin/systemd-analyze";
  if (access(analyze, X_OK) != 0) GTEST_SKIP() << "no systemd-analyze here to verify the unit";
  TempDir dir;
  // The verifier tells the unit type from the file name, so the .service ending is needed. It also
  // looks for the ExecStart program, which is why the settings name /bin/true.
  std::string path = dir.File("Mainform.service");
  WriteWholeFile(path, UnitText(Unit(dir.path())));
  std::string out;
  std::string err;
  EXPECT_EQ(RunToEnd({analyze, "verify", path}, &out, &err), 0) << out << err;
  // The verifier can print warnings and still exit with 0, so silence is required as well.
  EXPECT_EQ(out + err, "");
}

}  // namespace
}  // namespace vx
