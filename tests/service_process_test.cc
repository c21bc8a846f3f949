// vxsvc as a process: start, status values, stop by signal, systemd registration.

#include <signal.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/hive_set.h"
#include "store/brell_reg_ini_file.h"
#include "testing/child_process.h"
#include "testing/syslog_receiver.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// Starts the real vxsvc on a temporary home and judges it from outside: by its exit code, its log
// files, the unit file it writes, the messages it sends to a notify socket, and the status values
// it keeps under "NT Service". The two helpers open the store anew on each call, so a test can
// poll them while the service writes from its own process. The value sLastEnd is the sign of life:
// it reads "still active" once the service is up and holds a time after a proper stop.
class ServiceProcessTest : public ::testing::Test {
 protected:
  std::string Status(const char* name) {
    HiveSet hives(home_.path());
    StoreSource source{false, "", Hive::kLocalMachine, &hives};
    return TBrellRegIniFile(source, kRootKey).ReadText("NT Service", name, "");
  }
  bool Running() { return Status("sLastEnd") == "still active"; }

  TempDir home_;
};

TEST_F(ServiceProcessTest, StartsWritesStatusAndStopsCleanlyOnEitherSignal) {
  // Both passes use the same home. The first stop replaces "still active" with a time, so the wait
  // in the second pass really waits for the second start.
  for (int signal : {SIGTERM, SIGINT}) {
    ChildProcess service({VXSVC_PATH, "--home", home_.path()});
    ASSERT_TRUE(WaitUntil([&] { return Running(); }, 20'000)) << service.Stderr();
    EXPECT_EQ(Status("bServiceActive"), "1");
    service.Signal(signal);
    EXPECT_EQ(service.Wait(20'000), 0) << service.Stderr();
    EXPECT_EQ(Status("bServiceActive"), "0");
    EXPECT_NE(Status("sLastEnd"), "still active");
    // Compares only the length, 22 characters, because the test does not fix the clock and the
    // time itself is unknown.
    EXPECT_EQ(Status("sLastEnd").size(), std::string("2002-04-14 10:05:30 am").size());
  }
}

TEST_F(ServiceProcessTest, AStopAskedDuringTheStartIsCarriedOutAfterIt) {
  // A large job list file imported at start keeps the start busy for a while.
  std::string file = "[SaveFileInfo]\r\nsFileType=Vantorix Job List Save File\r\n";
  // Ten thousand small sections make the import long enough for a signal to arrive in the middle
  // of it.
  for (int i = 0; i < 10000; ++i) file += "[J" + std::to_string(i) + "]\r\nsJobName=x\r\n";
  WriteWholeFile(home_.File("start.vxl"), file);
  HiveSet hives(home_.path());
  StoreSource source{false, "", Hive::kLocalMachine, &hives};
  TBrellRegIniFile root(source, kRootKey);
  // The two debug settings must be in the store before the service starts: the test finds its
  // moment from a line in the debug log.
  root.WriteText("Config", "bLogDebugInfo", "1");
  root.WriteText("Config", "bSaveDebug", "1");
  root.WriteText("Config", "sStartupFileName", home_.File("start.vxl"));
  ChildProcess service({VXSVC_PATH, "--home", home_.path()});
  // This line is written as the import begins, so the signal below is sent while the start is
  // still under way.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return ReadWholeFile(home_.File("log/vxdebug.log")).find("Starting attempt to read file") !=
               std::string::npos;
      },
      20'000))
      << service.Stderr();
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0) << service.Stderr();
  EXPECT_EQ(Status("bServiceActive"), "0");
  EXPECT_NE(Status("sLastStart"), "");
  EXPECT_NE(Status("sLastEnd"), "still active");
  EXPECT_EQ(root.ReadText("Config", "bStartupFileLoaded", ""), "1") << "the start was finished";
}

TEST_F(ServiceProcessTest, HomeFromEnvironmentAndDatesUnderFaketime) {
  WriteWholeFile(home_.File("settings.reg"),
                 "REGEDIT4\r\n\r\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\Config]\r\n"
                 "\"bLogDebugInfo\"=\"1\"\r\n\"bSaveDebug\"=\"1\"\r\n");
  ASSERT_EQ(
      RunToEnd({VXCTL_PATH, "--home", home_.path(), "reg", "import", home_.File("settings.reg")}),
      0);
  std::vector<std::string> env = FakeTimeEnvironment("2002-04-14 22:05:30");
  // No --home is passed here, so the service can learn its home only from VX_HOME.
  env.push_back("VX_HOME=" + home_.path());
  ChildProcess service({VXSVC_PATH}, env);
  ASSERT_TRUE(WaitUntil([&] { return Running(); }, 20'000)) << service.Stderr();
  service.Signal(SIGTERM);
  ASSERT_EQ(service.Wait(20'000), 0);
  // The first 18 characters end at the tens of the seconds. The digit at index 18 is skipped,
  // which allows a start anywhere from 10:05:30 to 10:05:39, and the rest from index 19 must be "
  // pm" for the faked 22:05.
  EXPECT_EQ(Status("sLastStart").substr(0, 18), "2002-04-14 10:05:3");
  EXPECT_EQ(Status("sLastStart").substr(19), " pm");
  std::string debug = ReadWholeFile(home_.File("log/vxdebug.log"));
  EXPECT_NE(debug.find("2002-04-14 10:05:3"), std::string::npos) << debug;
  EXPECT_NE(debug.find(" <svc> () Debug:  Service Startup v4.11 4/04/02\r\n"), std::string::npos);
  EXPECT_NE(debug.find(" <svc> () Debug:  Config info read from: "
                       "HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\r\n"),
            std::string::npos);
}

TEST_F(ServiceProcessTest, InstallAndUninstallWriteTheUnitInTheGivenFolder) {
  std::string units = home_.File("units");
  ASSERT_EQ(RunToEnd({"mkdir", units}), 0);
  std::string calls = home_.File("systemctl.calls");
  std::string fake = home_.File("systemctl");
  WriteWholeFile(fake, "#!/bin/sh\necho \"$@\" >> '" + calls + "'\n");
  ASSERT_EQ(RunToEnd({"chmod", "+x", fake}), 0);
  std::vector<std::string> env = {"VX_SYSTEMCTL=" + fake};
  // The space in the folder name shows that ExecStart needs its quotes.
  std::string home = home_.File("svc home");

  std::string out;
  ASSERT_EQ(
      RunToEnd({VXSVC_PATH, "--home", home, "--unit-dir", units, "/INSTALL"}, &out, nullptr, env),
      0);
  EXPECT_EQ(out, "Service installed successfully\n");
  std::string unit = ReadWholeFile(units + "/Mainform.service");
  EXPECT_NE(unit.find("Description=Vantorix NT Service\n"), std::string::npos);
  EXPECT_NE(unit.find("ExecStart=\"" + std::string(VXSVC_PATH) + "\" --home \"" + home + "\"\n"),
            std::string::npos)
      << unit;
  EXPECT_NE(unit.find("Type=notify\n"), std::string::npos) << unit;
  EXPECT_NE(unit.find("[Install]\nWantedBy=multi-user.target\n"), std::string::npos) << unit;
  EXPECT_EQ(ReadWholeFile(calls), "daemon-reload\n") << "enabled only by an administrator";

  // The unit folder comes from VX_UNIT_DIR this time and the switch is in lower case; with /silent
  // nothing may be printed.
  ASSERT_EQ(RunToEnd({VXSVC_PATH, "/uninstall", "/silent"}, &out, nullptr,
                     {"VX_SYSTEMCTL=" + fake, "VX_UNIT_DIR=" + units}),
            0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(ReadWholeFile(units + "/Mainform.service"), "");
  std::string err;
  // The unit is already gone, so a second removal fails with 1 and names the file. An unknown
  // switch, below, gives 2.
  EXPECT_EQ(RunToEnd({VXSVC_PATH, "--unit-dir", units, "/UNINSTALL"}, &out, &err, env), 1);
  EXPECT_NE(err.find("Mainform.service"), std::string::npos);
  EXPECT_EQ(RunToEnd({VXSVC_PATH, "/BOGUS"}, &out, &err), 2);
}

// SyslogReceiver is a plain unix datagram socket: here it stands in for systemd's.
TEST_F(ServiceProcessTest, TellsSystemdItIsReadyThatItsTickLivesAndThatItStops) {
  SyslogReceiver systemd(home_.File("notify"));
  std::vector<std::string> received;
  // Moves newly arrived messages into `received` and counts over all gathered so far, so repeated
  // calls add up rather than start afresh.
  auto count = [&](const std::string& message) {
    std::vector<std::string> more = systemd.Take();
    received.insert(received.end(), more.begin(), more.end());
    return std::count(received.begin(), received.end(), message);
  };
  // WATCHDOG_USEC is in microseconds, so this is an interval of 20 seconds.
  ChildProcess service({VXSVC_PATH, "--home", home_.path()},
                       {"NOTIFY_SOCKET=" + systemd.path(), "WATCHDOG_USEC=20000000"});
  ASSERT_TRUE(WaitUntil([&] { return count("WATCHDOG=1") >= 3; }, 20'000)) << service.Stderr();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0], "READY=1\nSTATUS=Job group Default: no jobs today");
  EXPECT_TRUE(Running()) << "ready once the start procedure is done";

  // A frozen service sends nothing; it lives again when it goes on.
  service.Signal(SIGSTOP);
  // The short wait lets the stop take effect, and the Take after it throws away messages sent
  // before the freeze. Only then does the silence of the next 2.5 seconds mean anything.
  WaitUntil([] { return false; }, 200);
  systemd.Take();
  WaitUntil([] { return false; }, 2'500);
  EXPECT_EQ(systemd.Take(), std::vector<std::string>{});
  service.Signal(SIGCONT);
  // Without this the earlier WATCHDOG=1 messages would satisfy the wait at once.
  received.clear();
  EXPECT_TRUE(WaitUntil([&] { return count("WATCHDOG=1") >= 1; }, 20'000));

  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0) << service.Stderr();
  // Called only to collect what was sent up to the exit; the count itself is not used.
  count("");
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back(), "STOPPING=1");
}

}  // namespace
}  // namespace vx
