// vxsvc and vxctl on a home whose hives are kept on a PostgreSQL server
// (store.conf), unchanged from a home of SQLite files.

#include <signal.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ascii.h"
#include "platform/hive_set.h"
#include "platform/store_config.h"
#include "store/brell_reg_ini_file.h"
#include "testing/child_process.h"
#include "testing/postgres_server.h"
#include "testing/temp_dir.h"
#include "tests/run_vxctl.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

// Runs one timed job end to end on a home backed by a server database. The store configuration has
// to be written before the first vxctl call, because vxctl, the service and the in-process HiveSet
// are given only the home's path and learn of the server from there. vxctl then writes the job,
// the service runs it and records the end, and the results are read back both through vxctl and
// through HiveSet.
TEST(PostgresHomeProcessTest, VxctlAndTheServiceWorkOnAServerHome) {
  PostgresServer* server = nullptr;
  VX_NEED_POSTGRES_SERVER(server);
  std::string why;
  std::string database = server->NewDatabase(&why);
  ASSERT_NE(database, "") << why;
  TempDir home;
  StoreConfig config{StoreConfig::Backend::kPostgresql, server->Uri(database),
                     server->password_file()};
  ASSERT_TRUE(WriteStoreConfig(home.path(), config, &why)) << why;

  // The job is written value by value, as a script would.
  std::string out = home.File("ran.txt");
  std::string job = "HKLM\\Software\\Brell Software\\Vantorix\\TimedJobs\\AtTime";
  std::string text, err;
  for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"sJobName", "AtTime"},
           {"iFrequency", "1"},
           {"iHour", "10"},
           {"iMin", "30"},
           {"sProgram", "/bin/sh"},
           {"sCommand Line", "-c 'echo fixed >> " + out + "'"}}) {
    // The "--" ends the options: the command line value starts with "-c" and would otherwise be
    // open to being read as an option.
    ASSERT_EQ(RunVxctl(home.path(), {"store", "set", job, name, "--", value}, &text, &err), 0)
        << err;
  }
  // Key and value names are asked for in another case than they were written in, so the server
  // must match names without regard to case while the data keeps its own.
  ASSERT_EQ(RunVxctl(home.path(), {"store", "get", ToLowerAscii(job), "SJOBNAME"}, &text, &err), 0)
      << err;
  EXPECT_EQ(text, "AtTime\n");

  // The clock starts three seconds before the job's 10:30:00.
  ChildProcess service({VXSVC_PATH, "--home", home.path()},
                       FakeTimeEnvironment("2002-04-15 10:29:57"));
  std::string log_path = home.File("log/vxrun.log");
  ASSERT_TRUE(WaitUntil(
      [&] {
        return ReadWholeFile(log_path).find("(AtTime) Job ended successfully, exit code: 0\r\n") !=
               std::string::npos;
      },
      30'000))
      << ReadWholeFile(log_path) << service.Stderr();
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0) << service.Stderr();
  // The script appends, so a second start would leave two lines here.
  EXPECT_EQ(ReadWholeFile(out), "fixed\n");

  ASSERT_EQ(RunVxctl(home.path(), {"store", "get", job, "sLastEndDate"}, &text, &err), 0) << err;
  EXPECT_EQ(text, "2002-04-15\n");
  HiveSet hives(home.path());
  StoreSource source{false, "", Hive::kLocalMachine, &hives};
  EXPECT_EQ(TBrellRegIniFile(source, kRootKey).ReadText("NT Service", "bServiceActive", ""), "0");
  EXPECT_NE(::access(home.File("HKEY_LOCAL_MACHINE.db").c_str(), F_OK), 0)
      << "no SQLite hive beside the server's";
}

}  // namespace
}  // namespace vx
