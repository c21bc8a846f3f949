/*
 * Runs the WinNT job through RunWindowsNtJob inside a fake environment and checks its outcome, its
 * debug lines and the calls it makes. A test stores the job's values through the handler fixture,
 * and Run then starts the job with a pump that counts its calls. Service cases live on a scripted
 * list of states and on pauses that are added up instead of slept. Companion cases open a fake
 * library that records its arguments, or the real library working against a test account, and are
 * skipped when that account cannot be had.
 */
#include "jobs/system/windows_nt_job.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/password_scramble.h"
#include "testing/fake_env.h"
#include "testing/handler_fixture.h"
#include "testing/ssh_test_server.h"
#include "testing/test_account.h"
#include "testing/test_name.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A machine that knows one service, "demo.service" ("Demo Service"), whose state the test scripts
// one answer per question, the last one for good; the companion library is opened from the path
// the test names. What systemctl is asked is platform/service_manager_test's business.
class WindowsNtJobTest : public ::testing::Test {
 protected:
  // The hooks capture the test object and read its members when they are called, so a test can
  // fill states_ or name another library after construction, as long as it does so before Run.
  WindowsNtJobTest() {
    fixture_.UseEnv(env_);
    // The job must ask for the library by its constant name, which is checked here. What gets
    // opened is the path kept by the latest Run, so a test can swap libraries without the job
    // noticing.
    env_.open_library = [this](const std::string& name) {
      EXPECT_EQ(name, kCompanionLibrary);
      return std::make_unique<SharedLibrary>(companion_);
    };
    // No time passes here: the pauses are summed, so the case that waits the full 60000 ms ends at
    // once and the total can be compared exactly.
    env_.pause = [this](int ms) { paused_ms_ += ms; };
    // An empty unit name is the answer for a service that is not found. The other hooks below
    // treat an empty unit as a failure too.
    env_.service_unit_name = [](const std::string&, const std::string& display_name) {
      return display_name == "No Such Service" ? "" : "demo.service";
    };
    // Each question takes one state off the front but leaves the last one in place, so a list that
    // ends in kPending stays pending however often it is asked. An empty unit or an empty list
    // answers kUnknown.
    env_.query_service_state = [this](const std::string&, const std::string& unit) {
      if (unit.empty() || states_.empty()) return ServiceState::kUnknown;
      ServiceState state = states_.front();
      if (states_.size() > 1) states_.erase(states_.begin());
      return state;
    };
    // A request with a unit is accepted but does not touch states_. What the job sees after its
    // request comes from the script alone.
    env_.request_service_change = [](const std::string&, const std::string& unit, bool) {
      return unit.empty() ? Status::Failure("no unit") : Status();
    };
  }

  // The path has to be kept before the job runs, because the open_library hook reads it during the
  // call. The job started is the one named "NT", so tests must store theirs under that name.
  JobOutcome Run(const std::string& companion = kCompanionLibrary) {
    companion_ = companion;
    HandlerContext context = fixture_.Context();
    // With release_ set, each pump writes that file anew, which does no harm when it is already
    // there. With release_ empty the pump just counts.
    context.pump = [this] {
      ++pumps_;
      if (!release_.empty()) WriteWholeFile(release_, "");
    };
    return RunWindowsNtJob(context, JobRun{"NT", 0, ""});
  }
  // Compares the whole text of a recorded call, arguments included, so a call with another unit or
  // verb does not match.
  bool Called(const std::string& call) const {
    return std::find(env_.calls().begin(), env_.calls().end(), call) != env_.calls().end();
  }

  HandlerFixture fixture_;
  FakeEnv env_;
  std::string companion_;
  std::vector<ServiceState> states_;
  // Not reset by Run, so an exact total needs a test that runs the job once.
  int paused_ms_ = 0;
  int pumps_ = 0;
  // Made by the first pump: a "wait:" call of the stand-in library ends then.
  std::string release_;
};

constexpr ServiceState kStopped = ServiceState::kStopped;
constexpr ServiceState kPending = ServiceState::kPending;
constexpr ServiceState kRunning = ServiceState::kRunning;

// One row of the service table: the states the machine will report, and the outcome, log line,
// total pause and request expected from them.
struct ServiceCase {
  std::string what;
  // Value of iServiceAction: "0" starts the service and "1" stops it.
  std::string action;
  std::string display_name;
  // The first state answers the look taken before the request; the later ones answer the looks
  // after it.
  std::vector<ServiceState> states;
  bool ok;
  // Text expected right after "Debug:  Service: ". For an unknown service it begins with a colon,
  // as the unit name in front of it is empty.
  std::string line;
  int paused_ms;
  // Whether a request for demo.service must appear among the calls; false means that it must be
  // absent.
  bool change_requested;
};
// GoogleTest finds this function through the type's namespace and shows the label instead of the
// raw bytes of the struct.
void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.what; }

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ServiceActionTest : public WindowsNtJobTest,
                          public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(ServiceActionTest, WaitsForTheStateAndWritesTheLine) {
  const ServiceCase& c = GetParam();
  // A service job uses general fields for its own ends: sUserName holds the machine, which comes
  // back as "db1" in the recorded request, and sPassword holds the display name as plain text.
  fixture_.AddJob("NT", {{"iJobType", "14"},
                         {"iNTCommandType", "2"},
                         {"iServiceAction", c.action},
                         {"sUserName", "db1"},
                         {"sPassword", c.display_name}});
  states_ = c.states;
  EXPECT_EQ(Run(), c.ok ? JobOutcome::kSucceeded : JobOutcome::kFailed);
  EXPECT_THAT(fixture_.DebugLog(), HasSubstr("Debug:  Service: " + c.line));
  EXPECT_EQ(paused_ms_, c.paused_ms);
  std::string verb = c.action == "0" ? "start" : "stop";
  // Comparing with the flag checks both directions: a row with false fails if the request was made
  // after all. On a mismatch the recorded calls are printed.
  EXPECT_EQ(Called("RequestServiceChange(db1, demo.service, " + verb + ")"), c.change_requested)
      << ::testing::PrintToString(env_.calls());
}

// The pauses follow from the states. In the first row kStopped allows the request, each of the two
// kPending answers costs one pause, and kRunning ends the wait: 2 * 250 = 500 ms. In the row that
// stays pending, 240 pauses of 250 ms add up to the limit of 60000 ms. A service already in the
// wanted state fails with no request and no pause. For the unknown name the listed states are not
// used, since the hook answers kUnknown for an empty unit.
INSTANTIATE_TEST_SUITE_P(Services, ServiceActionTest,
                         ::testing::Values(ServiceCase{"start walks through pending states",
                                                       "0",
                                                       "demo service",
                                                       {kStopped, kPending, kPending, kRunning},
                                                       true,
                                                       "demo.service successfully started",
                                                       2 * kServicePollMs,
                                                       true},
                                           ServiceCase{"stop walks through pending states",
                                                       "1",
                                                       "Demo Service",
                                                       {kRunning, kPending, kStopped},
                                                       true,
                                                       "demo.service successfully stopped",
                                                       kServicePollMs,
                                                       true},
                                           ServiceCase{"start of a running service fails",
                                                       "0",
                                                       "Demo Service",
                                                       {kRunning},
                                                       false,
                                                       "demo.service is already running",
                                                       0,
                                                       false},
                                           ServiceCase{"stop of a stopped service fails",
                                                       "1",
                                                       "Demo Service",
                                                       {kStopped},
                                                       false,
                                                       "demo.service is already stopped",
                                                       0,
                                                       false},
                                           ServiceCase{"start that ends failed",
                                                       "0",
                                                       "Demo Service",
                                                       {kStopped, kPending, kStopped},
                                                       false,
                                                       "demo.service: Unable to start service",
                                                       kServicePollMs,
                                                       true},
                                           ServiceCase{
                                               "start pending for good gives up at the bound",
                                               "0",
                                               "Demo Service",
                                               {kStopped, kPending},
                                               false,
                                               "demo.service: Unable to start service",
                                               kServiceWaitLimitMs,
                                               true},
                                           ServiceCase{"unknown name cannot start",
                                                       "0",
                                                       "No Such Service",
                                                       {kStopped},
                                                       false,
                                                       ": Unable to start service",
                                                       0,
                                                       false},
                                           ServiceCase{"unknown name cannot stop",
                                                       "1",
                                                       "No Such Service",
                                                       {kRunning},
                                                       false,
                                                       ": Unable to stop service",
                                                       0,
                                                       false}),
                         NameFromWhat());

// The first round leaves iNTCommandType out and the second sets it to 3. A missing value must
// count as "other" and not as 0, which would start a REXEC.
TEST_F(WindowsNtJobTest, OtherCommandTypesSucceedDoingNothing) {
  for (const char* type : {"", "3"}) {
    fixture_.AddJob("NT", {{"iJobType", "14"}});
    if (*type != '\0') fixture_.Set("TimedJobs\\NT", {{"iNTCommandType", type}});
    EXPECT_EQ(Run(), JobOutcome::kSucceeded) << type;
  }
  // The log line below shows that the job did start, so the empty call list is not the result of a
  // job that was never run.
  EXPECT_THAT(env_.calls(), IsEmpty());
  EXPECT_THAT(fixture_.DebugLog(), HasSubstr("Debug:  Starting WinNT job logic block.."));
}

// Run gets no path here, so the library is looked up by its bare name and is expected not to be
// found. Both kinds of call must then fail with their own pair of lines.
TEST_F(WindowsNtJobTest, MissingCompanionLibraryFailsWithItsLines) {
  fixture_.AddJob("NT", {{"iJobType", "14"}, {"iNTCommandType", "0"}, {"sCommand", "uptime"}});
  EXPECT_EQ(Run(), JobOutcome::kFailed);
  // Replaces one value and leaves the rest of the job stored, so the same job runs again as SU.
  fixture_.Set("TimedJobs\\NT", {{"iNTCommandType", "1"}});
  EXPECT_EQ(Run(), JobOutcome::kFailed);
  std::string log = fixture_.DebugLog();
  for (const char* line :
       {"Debug:  RExec: loading dll", "Debug:  vxwnt.dll missing, REXEC unavailable!",
        "Debug:  SU: loading dll", "Debug:  vxwnt.dll missing, SU unavailable!"}) {
    EXPECT_THAT(log, HasSubstr(line));
  }
  // The log holds both runs, so this one check shows that neither REXEC nor SU went on to the call
  // without a library.
  EXPECT_THAT(log, Not(HasSubstr("calling function")));
}

// The fake library appends one line per call to the file named by the environment variable, with
// its arguments separated by bars. Comparing that file shows what the job handed over.
TEST_F(WindowsNtJobTest, CompanionGetsShortTextsHiveAndFlags) {
  std::string record = fixture_.home() + "/companion-calls";
  setenv("VX_FAKE_VXWNT_CALLS", record.c_str(), 1);
  // Longer than the 255 characters that reach the library, so the cut shows up in the record.
  std::string long_command(300, 'x');
  fixture_.AddJob("NT", {{"iJobType", "14"},
                         {"iNTCommandType", "0"},
                         {"sRexecServer", "127.0.0.1:2222"},
                         {"sUserName", "runner"},
                         {"sCommand", "ok"}});
  EXPECT_EQ(Run(FAKE_VXWNT_PATH), JobOutcome::kSucceeded);
  // sUserName stays as stored before, which is why the second record also names "runner". The
  // domain takes the place that the server had in the first record.
  fixture_.Set("TimedJobs\\NT", {{"iNTCommandType", "1"},
                                 {"sSUDomain", "lab"},
                                 {"sCommand", long_command},
                                 {"bSUTermShell", "1"}});
  EXPECT_EQ(Run(FAKE_VXWNT_PATH), JobOutcome::kFailed);
  // The variable belongs to the whole process; left set, later tests would go on recording into
  // this test's file.
  unsetenv("VX_FAKE_VXWNT_CALLS");
  // Neither job stores a password, and the field between user and command is empty. No log path is
  // stored either, so REXEC gets the default file in the home. The command of 300 characters
  // arrives as its first 255.
  EXPECT_EQ(ReadWholeFile(record), "rexec|127.0.0.1:2222|runner||ok|" + fixture_.home() +
                                       "/log/REXEC.LOG|NT|2147483650|0|1|1\n"
                                       "su|lab|runner||" +
                                       long_command.substr(0, 255) + "|NT|2147483650|0|1|1|1\n");
  EXPECT_THAT(fixture_.DebugLog(), HasSubstr("Debug:  RExec: calling function"));
  EXPECT_THAT(fixture_.DebugLog(), HasSubstr("Debug:  SU: calling function"));
}

// The fake library's "wait:" command returns once the named file exists, and that file is made by
// the pump. A job that made the call on the service thread without pumping would hang here instead
// of failing a check.
TEST_F(WindowsNtJobTest, TheServiceThreadKeepsGoingWhileTheCompanionWorks) {
  for (const char* type : {"0", "1"}) {
    // Each type needs a file name of its own: the file left by the first round would release the
    // second call at once, and no pump would be needed.
    release_ = fixture_.home() + "/release-" + type;
    // Starts again from 0, so that pumps of the first round cannot satisfy the check of the
    // second.
    pumps_ = 0;
    fixture_.AddJob(
        "NT", {{"iJobType", "14"}, {"iNTCommandType", type}, {"sCommand", "wait:" + release_}});
    // The call can only end after the service thread pumped beside it.
    EXPECT_EQ(Run(FAKE_VXWNT_PATH), JobOutcome::kSucceeded) << type;
    EXPECT_GT(pumps_, 0) << type;
  }
}

// The real companion library, run by the job against a real sshd on
// 127.0.0.1: the job's stored (scrambled) password reaches the server, and the
// output lands in the default REXEC log of the home.
TEST_F(WindowsNtJobTest, RexecThroughTheCompanionLibrary) {
  std::string why;
  std::optional<TestAccount> account = EnsureTestAccount(&why);
  if (!account) GTEST_SKIP() << why;
  SshTestServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  // HOME is pointed at a directory of the fixture, so the server's key is found in a known_hosts
  // made for this test and the user's own file stays untouched.
  std::string home = fixture_.home() + "/account";
  std::filesystem::create_directories(home + "/.ssh");
  WriteWholeFile(home + "/.ssh/known_hosts", server.KnownHostsLine());
  // Copied into a string before setenv, because the pointer from getenv may no longer be valid
  // once the variable changes.
  std::string old_home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  // The $(id -un) is expanded by the shell on the server, so the name in the log is that of the
  // account the command ran as.
  fixture_.AddJob("NT", {{"iJobType", "14"},
                         {"iNTCommandType", "0"},
                         {"sRexecServer", server.Address()},
                         {"sUserName", account->name},
                         {"sPassword", ScrambleForStore(account->password, ScrambleKey{})},
                         {"sCommand", "echo ran as $(id -un)"}});
  JobOutcome outcome = Run(VXWNT_PATH);
  // Server, user and password stay stored; a command that ends with status 4 must make the job
  // fail.
  fixture_.Set("TimedJobs\\NT", {{"sCommand", "exit 4"}});
  JobOutcome failing = Run(VXWNT_PATH);
  // HOME is put back before the results are checked, since it is shared by the whole process.
  setenv("HOME", old_home.c_str(), 1);
  EXPECT_EQ(outcome, JobOutcome::kSucceeded);
  EXPECT_EQ(failing, JobOutcome::kFailed);
  std::string log = ReadWholeFile(fixture_.home() + "/log/REXEC.LOG");
  // The line break in front ties the match to the start of a line, where output stands, and not to
  // a place where the command itself might be quoted.
  EXPECT_THAT(log, HasSubstr("\nran as " + account->name + "\n"));
  EXPECT_THAT(log, HasSubstr("vxwnt (NT) REXEC " + account->name + "@" + server.Address() +
                             ": exit status 4"));
}

// SU through the real companion library: the stored password is checked by PAM
// and the command runs as the account.
TEST_F(WindowsNtJobTest, SuThroughTheCompanionLibrary) {
  std::string why;
  std::optional<TestAccount> account = EnsureTestAccount(&why);
  if (!account) GTEST_SKIP() << why;
  std::string box = fixture_.home() + "/box";
  std::filesystem::create_directories(box);
  // Mode 0711 lets the other account pass through the home without listing it. Without the execute
  // bit it could not reach the box inside.
  chmod(fixture_.home().c_str(), 0711);
  // The account must own the box to create files in it. Giving a directory to another user takes
  // root rights, so the test stops here without them.
  ASSERT_EQ(chown(box.c_str(), account->uid, account->gid), 0);
  fixture_.AddJob("NT", {{"iJobType", "14"},
                         {"iNTCommandType", "1"},
                         {"sUserName", account->name},
                         {"sPassword", ScrambleForStore(account->password, ScrambleKey{})},
                         {"sCommand", "id -un > " + box + "/who"}});
  ::testing::internal::CaptureStderr();
  JobOutcome outcome = Run(VXWNT_PATH);
  // The second command would leave a file behind. Its absence shows that a wrong password keeps
  // the command from running, beyond the job being reported as failed.
  fixture_.Set("TimedJobs\\NT", {{"sPassword", ScrambleForStore("wrong", ScrambleKey{})},
                                 {"sCommand", "touch " + box + "/ran"}});
  JobOutcome refused = Run(VXWNT_PATH);
  std::string lines = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome, JobOutcome::kSucceeded) << lines;
  EXPECT_EQ(ReadWholeFile(box + "/who"), account->name + "\n");
  EXPECT_EQ(refused, JobOutcome::kFailed);
  EXPECT_FALSE(std::filesystem::exists(box + "/ran"));
}

}  // namespace
}  // namespace vx
