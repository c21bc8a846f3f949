// vxsvc as a process runs an FTP job at its start time against a real FTP server on 127.0.0.1,
// in plain text and with explicit TLS: the file arrives, the job log says the job succeeded, the
// run's output file names the transfer and the logs never show the password.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/hive_set.h"
#include "store/brell_reg_ini_file.h"
#include "store/password_scramble.h"
#include "testing/child_process.h"
#include "testing/ftp_test_server.h"
#include "testing/temp_dir.h"
#include "testing/test_name.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct FtpServiceCase {
  const char* what;
  const char* server_mode;
  const char* host;
  const char* passive;
  // iFTPSecurity and bFTPInsecureTLS.
  const char* security;
  const char* insecure_tls;
};

void PrintTo(const FtpServiceCase& c, std::ostream* os) { *os << c.what; }

class FtpJobProcessTest : public ::testing::TestWithParam<FtpServiceCase> {};

TEST_P(FtpJobProcessTest, UploadsAtItsStartTime) {
  const FtpServiceCase& c = GetParam();
  FtpTestServer server(c.server_mode);
  TempDir home;
  WriteWholeFile(home.File("report.txt"), "figures");
  {
    HiveSet hives(home.path());
    StoreSource source{false, "", Hive::kLocalMachine, &hives};
    TBrellRegIniFile root(source, kRootKey);
    root.WriteText("Config", "bLogDebugInfo", "1");
    root.WriteText("Config", "bSaveDebug", "1");
    root.WriteText("Config", "bFTPLogDoFTP", "1");
    TBrellRegIniFile jobs(source, std::string(kRootKey) + "\\TimedJobs");
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"sJobName", "Up"},
             {"iFrequency", "1"},
             {"iJobType", "8"},
             {"iHour", "10"},
             {"iMin", "30"},
             {"sFTPServer", c.host},
             {"iFTPPort", std::to_string(server.port())},
             {"sFTPUserId", "tester"},
             {"sFTPPassword", ScrambleForStore("secret", ScrambleKey{})},
             {"bFTPPassive", c.passive},
             {"iFTPSecurity", c.security},
             {"bFTPInsecureTLS", c.insecure_tls},
             {"iFTPGetOrSend", "1"},
             {"sFTPFile0", home.File("report.txt")},
             {"sFTPTarget0", "/"}}) {
      jobs.WriteText("Up", name, value);
    }
  }

  // libcurl times its connect and transfer limits on CLOCK_MONOTONIC. libfaketime fakes that
  // clock too, and any move of the fake clock that real time does not match (a speed factor, a
  // step, an increment per reading) makes those limits run out at once; the FTP job needs the
  // fake date only, so the monotonic clock stays real.
  std::vector<std::string> env = FakeTimeEnvironment("2002-04-15 10:29:58");
  env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
  ChildProcess service({VXSVC_PATH, "--home", home.path()}, env);
  std::string log_path = home.File("log/vxrun.log");
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadWholeFile(log_path).find("(Up) Job . process") != std::string::npos; },
      30'000))
      << ReadWholeFile(log_path) << service.Stderr();
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);

  std::string debug = ReadWholeFile(home.File("log/vxdebug.log"));
  EXPECT_THAT(ReadWholeFile(log_path), HasSubstr("(Up) Job . process was successful\r\n")) << debug;
  EXPECT_EQ(ReadWholeFile(server.root() + "/report.txt"), "figures");
  EXPECT_THAT(debug, HasSubstr(std::string("(Up) Debug:  FTP connected to: ") + c.host + "\r\n"));
  // The run's own output file says what went where.
  std::string run_file = ReadWholeFile(home.File("runs/Up/1.log"));
  EXPECT_THAT(run_file, HasSubstr(" FTP Send " + home.File("report.txt") + " -> "));
  EXPECT_THAT(run_file, HasSubstr(" (7 bytes)\n"));
  EXPECT_THAT(run_file, HasSubstr("\nFTP Send: 1 done, 0 failed, 7 bytes\n"));
  EXPECT_THAT(
      debug + ReadWholeFile(log_path) + ReadWholeFile(home.File("log/ftpfile.log")) + run_file,
      Not(HasSubstr("secret")));
}

INSTANTIATE_TEST_SUITE_P(
    Servers, FtpJobProcessTest,
    ::testing::Values(FtpServiceCase{"plain", "serve", "127.0.0.1", "1", "0", "0"},
                      FtpServiceCase{"by name in active mode", "serve", "localhost", "0", "0", "0"},
                      FtpServiceCase{"explicit TLS with a self-signed certificate", "tls",
                                     "127.0.0.1", "1", "1", "1"}),
    NameFromWhat());

}  // namespace
}  // namespace vx
