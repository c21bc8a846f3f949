/*
 * Runs the service object through start, passes and stop on a fake clock with a fake launcher, so
 * no real time passes and no real program runs. Each test first puts values into the hives or INI
 * files of the fixture's home, then starts a service on them. Results are read back from the
 * store, the log files, the service's context and the messages on a notify socket. Start takes its
 * settings from what is stored by then, so values must be written before it is called.
 */
#include "service/mainform.h"

#include <gtest/gtest.h>

#include "platform/process_identity.h"
#include "store/brell_reg_ini_file.h"
#include "testing/fake_clock.h"
#include "testing/fake_process_launcher.h"
#include "testing/store_fixture.h"
#include "testing/syslog_receiver.h"

namespace vx {
namespace {

// The hives and the home belong to the fixture, not to the service. Values written by one service
// are therefore still there for a second one started in the same test, and for the checks after
// Stop.
class MainformTest : public ::testing::Test {
 protected:
  // This start time comes back as text in the expected status values, so changing it means
  // changing those too.
  MainformTest() : clock_(At(2002, 4, 14, 10, 5, 30)) {}

  // A store on the given hive of the fixture's home.
  TBrellRegIniFile Store(Hive hive) {
    // A copy, so that choosing another hive here leaves the fixture's own source as it was.
    StoreSource source = fixture_.source();
    source.hive = hive;
    return TBrellRegIniFile(source, kRootKey);
  }
  std::string Home(const std::string& name) { return fixture_.home() + "/" + name; }

  StoreFixture fixture_;
  FakeClock clock_;
  FakeProcessLauncher launcher_;
};

TEST_F(MainformTest, FreshHomeStartsOnTheMachineHiveWithDefaults) {
  TMainform service(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
  service.Start();
  EXPECT_FALSE(service.context().source.ini_mode);
  EXPECT_EQ(service.context().source.hive, Hive::kLocalMachine);
  EXPECT_EQ(service.timer_interval_ms(), 1000);
  EXPECT_EQ(service.context().job_group, "Default");
  // The default group keeps its jobs under TimedJobs rather than under its own name; a named group
  // such as Night uses its name, as StartupGroupAndBadValues shows.
  EXPECT_EQ(service.context().job_group_key_suffix, "\\TimedJobs");
  EXPECT_TRUE(service.timer_enabled());

  TBrellRegIniFile store = Store(Hive::kLocalMachine);
  EXPECT_EQ(store.ReadText("NT Service", "bServiceActive", ""), "1");
  EXPECT_EQ(store.ReadText("NT Service", "sLastStart", ""), "2002-04-14 10:05:30 am");
  EXPECT_EQ(store.ReadText("NT Service", "sLastEnd", ""), "still active");
  EXPECT_EQ(store.ReadText("NT Service", "sServiceProcess", ""), OwnProcessIdentity());

  // Three hours take the clock from 10:05:30 to 13:05:30, which the status value writes on the
  // twelve-hour clock as 01:05:30 pm.
  clock_.AdvanceSeconds(3600 * 3);
  service.Stop();
  EXPECT_FALSE(service.timer_enabled());
  EXPECT_EQ(store.ReadText("NT Service", "bServiceActive", ""), "0");
  EXPECT_EQ(store.ReadText("NT Service", "sLastStart", ""), "2002-04-14 10:05:30 am");
  EXPECT_EQ(store.ReadText("NT Service", "sLastEnd", ""), "2002-04-14 01:05:30 pm");
  // The default "gone" tells an empty value from a missing one: Stop must leave the value in place
  // and empty, since a missing value would read as "gone".
  EXPECT_EQ(store.ReadText("NT Service", "sServiceProcess", "gone"), "");
}

// Runs one service for each target value: 0 picks the user's hive, 1 the machine hive, and the
// unknown 7 leaves no hive at all, so that the settings read as their defaults.
TEST_F(MainformTest, RegistryTargetChoosesTheHive) {
  struct Case {
    const char* target;
    Hive hive;
    const char* debug_source;
  } cases[] = {
      {"0", Hive::kCurrentUser, "HKEY_CURRENT_USER\\Software\\Brell Software\\Vantorix"},
      {"1", Hive::kLocalMachine, "HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix"},
      {"7", Hive::kNone, "unknown"},
  };
  for (const Case& c : cases) {
    Store(Hive::kLocalMachine).WriteText("Config", "iRegistryTarget", c.target);
    // Both hives ask for debug output, so whichever one is chosen writes the startup lines; only
    // the case without a hive stays silent.
    for (Hive hive : {Hive::kLocalMachine, Hive::kCurrentUser}) {
      Store(hive).WriteText("Config", "bLogDebugInfo", "1");
      Store(hive).WriteText("Config", "bSaveDebug", "1");
    }
    // The two hives hold different intervals, 2000 here and none in the machine hive, so the
    // interval in force shows which hive the settings came from.
    Store(Hive::kCurrentUser).WriteText("Config", "iTimerInterval", "2000");
    // iRegistryTarget is only ever read from the machine hive.
    Store(Hive::kCurrentUser).WriteText("Config", "iRegistryTarget", "1");
    TMainform service(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
    service.Start();
    EXPECT_EQ(service.context().source.hive, c.hive) << c.target;
    EXPECT_EQ(service.timer_interval_ms(), c.hive == Hive::kCurrentUser ? 2000 : 1000);
    // The machine hive's status values are written only when it is the source.
    EXPECT_EQ(Store(Hive::kCurrentUser).ReadText("NT Service", "sLastEnd", "") == "still active",
              c.hive == Hive::kCurrentUser);
    std::string debug = ReadWholeFile(Home("log/vxdebug.log"));
    if (c.hive == Hive::kNone) {
      EXPECT_EQ(debug, "") << "an unset hive reads bLogDebugInfo as its default";
    } else {
      EXPECT_NE(debug.find("() Debug:  Service Startup v4.11 4/04/02\r\n"), std::string::npos);
      EXPECT_NE(
          debug.find("Debug:  Config info read from: " + std::string(c.debug_source) + "\r\n"),
          std::string::npos);
    }
    // The hives and the log outlive the round. Without this clean-up the "still active" of the
    // first case would fail the check of the second, and old debug lines would fail the empty log
    // of the third.
    Store(Hive::kCurrentUser).EraseKey("NT Service");
    std::remove(Home("log/vxdebug.log").c_str());
  }
}

TEST_F(MainformTest, IniModeNeedsBothFiles) {
  // vxrun.ini alone is not consulted.
  WriteWholeFile(Home("vxrun.ini"), "[Admin]\nUseIni=1\n");
  // Only vxrun.ini exists at this point, so its UseIni=1 has no effect and the service stays on
  // the hives.
  TMainform without(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
  without.Start();
  EXPECT_FALSE(without.context().source.ini_mode);

  // With vxsvc.ini present and no IniPath, the INI path is the home's vxsvc.ini.
  WriteWholeFile(Home("vxsvc.ini"), "[Config]\niTimerInterval=250\n");
  TMainform with(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
  with.Start();
  EXPECT_TRUE(with.context().source.ini_mode);
  // The paths are compared as text, so the doubled slash matters here, although the system opens
  // the same file with one or two.
  EXPECT_EQ(with.context().source.ini_path, fixture_.home() + "//vxsvc.ini");
  EXPECT_EQ(with.timer_interval_ms(), 250);
  // The status values of the start land in the INI file as well: in INI mode it takes the writes
  // and not just the reads.
  EXPECT_NE(ReadWholeFile(Home("vxsvc.ini")).find("sLastEnd=still active"), std::string::npos);

  // IniPath moves the store elsewhere; a missing file there reads defaults and keeps no writes.
  WriteWholeFile(Home("vxrun.ini"), "[Admin]\nUseIni=1\nIniPath=" + Home("elsewhere.ini") + "\n");
  TMainform moved(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
  moved.Start();
  EXPECT_EQ(moved.context().source.ini_path, Home("elsewhere.ini"));
  // The 250 in the home's vxsvc.ini no longer counts once IniPath points elsewhere, so the
  // interval is back at 1000.
  EXPECT_EQ(moved.timer_interval_ms(), 1000);
  EXPECT_EQ(ReadWholeFile(Home("elsewhere.ini")), "");
}

TEST_F(MainformTest, StartupGroupAndBadValues) {
  TBrellRegIniFile store = Store(Hive::kLocalMachine);
  store.WriteText("Config", "iStartupGroup", "1");
  // The startup group asks for the last group, but an empty name cannot be one, so the service
  // falls back to Default.
  store.WriteText("Config", "sLastGroup", "");
  {
    TMainform service(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
    service.Start();
    EXPECT_EQ(service.context().job_group, "Default");
  }
  store.WriteText("Config", "sLastGroup", "Night");
  // An interval of 0 is not used as it stands; the service runs with 1000 instead.
  store.WriteText("Config", "iTimerInterval", "0");
  // Written straight to the hive, because the wrong type is the point: a DWORD where the setting
  // is not read as one. The length 4 is given since the zero bytes would otherwise end the string
  // early. The start must survive this, log the value's name and go on with 0.
  fixture_.hives()
      .Get(Hive::kLocalMachine)
      ->WriteValue(std::string(kRootKey) + "\\Config",
                   RegValue{"iMaxConcurrent", kRegDword, std::string("\x02\0\0\0", 4)});
  TMainform service(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
  service.Start();
  EXPECT_EQ(service.context().job_group, "Night");
  EXPECT_EQ(service.context().job_group_key_suffix, "\\Night");
  EXPECT_EQ(service.timer_interval_ms(), 1000);
  EXPECT_EQ(service.context().settings.max_concurrent, 0);
  EXPECT_NE(ReadWholeFile(Home("log/vxrun.log")).find("() Invalid data type for 'iMaxConcurrent'"),
            std::string::npos);
}

// SyslogReceiver is a plain unix datagram socket: here it stands in for systemd's.
TEST_F(MainformTest, TellsSystemdWhenReadyThatEachPassRanAndWhenStopping) {
  // Both jobs are due in hour 23 and the clock stays near 10:05, so they count as jobs of today
  // but do not start during the passes.
  fixture_.AddJob("A", {{"iHour", "23"}});
  fixture_.AddJob("B", {{"iHour", "23"}});
  // The socket has to exist before Start, which already sends the first message.
  SyslogReceiver systemd(Home("notify"));
  TMainform service(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
  service.set_notifier(ServiceNotifier(systemd.path(), 20'000'000));
  service.Start();
  EXPECT_EQ(systemd.Take(),
            std::vector<std::string>{"READY=1\nSTATUS=Job group Default: 2 jobs today"});
  // The status text is the same after each of these passes, so the messages carry the watchdog
  // sign alone.
  for (int pass = 0; pass < 3; ++pass) {
    clock_.AdvanceSeconds(1);
    service.Tick();
  }
  EXPECT_EQ(systemd.Take(), std::vector<std::string>(3, "WATCHDOG=1"));
  clock_.AdvanceSeconds(10);  // the tick is held: no pass, no sign of life
  EXPECT_EQ(systemd.Take(), std::vector<std::string>{});
  // Suspending changes the status text, and the new STATUS line travels in the same message as the
  // next pass's watchdog sign.
  service.tick().set_jobs_suspended(true);
  service.Tick();
  EXPECT_EQ(systemd.Take(),
            std::vector<std::string>{
                "WATCHDOG=1\nSTATUS=Job group Default: 2 jobs today; all jobs suspended"});
  service.Stop();
  EXPECT_EQ(systemd.Take(), std::vector<std::string>{"STOPPING=1"});
}

// Passes 30 s apart leave little room in a watchdog of 60 s, so the service asks for 90 s, three
// times its interval. In the test before, 20 s is ample for passes of 1 s and no WATCHDOG_USEC is
// sent. The newline in the group name must become a blank, because each line of a notify message
// is an assignment of its own.
TEST_F(MainformTest, ALongTimerIntervalStretchesTheWatchdogAndTheStatusStaysOneLine) {
  fixture_.Set(
      "Config",
      {{"iTimerInterval", "30000"}, {"iStartupGroup", "1"}, {"sLastGroup", "Night\nShift"}});
  SyslogReceiver systemd(Home("notify"));
  {
    TMainform service(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
    service.set_notifier(ServiceNotifier(systemd.path(), 60'000'000));
    service.Start();
  }
  EXPECT_EQ(systemd.Take(), std::vector<std::string>{"READY=1\nSTATUS=Job group Night Shift: no "
                                                     "jobs today\nWATCHDOG_USEC=90000000"});
  TMainform service(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
  service.set_notifier(ServiceNotifier(systemd.path(), 0));
  service.Start();
  // Takes the start's message off the socket, so that the last check sees only what the pass sent.
  systemd.Take();
  clock_.AdvanceSeconds(30);
  service.Tick();
  EXPECT_EQ(systemd.Take(), std::vector<std::string>{}) << "no watchdog asked for";
}

}  // namespace
}  // namespace vx
