/*
 * Tests the system job in two ways. Shutdown requests go to a fake environment that records them,
 * while the process and Trash tests act on real processes and files that they create themselves.
 * The process tests run copies of sleep under a name containing this process's id, so the job's
 * search by name finds nothing else. A test sets values in the job's section, calls Run with an
 * action number, and checks the outcome, the log lines and the effect.
 */
#include "jobs/system/system_job.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "jobs/system/process_name.h"
#include "platform/directory.h"
#include "platform/process_list.h"
#include "platform/system_power.h"
#include "testing/child_process.h"
#include "testing/fake_env.h"
#include "testing/handler_fixture.h"
#include "testing/test_name.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Optional;

// The job on the machine itself: its processes and the fixture's Trash.
class SystemJobTest : public ::testing::Test {
 protected:
  SystemJobTest() { fixture_.AddJob("Sys", {{"iJobType", "1"}}); }

  // The context is made anew for each run, after the test has changed the fixture.
  JobOutcome Run(int action, bool force = true) {
    HandlerContext context = fixture_.Context();
    return RunSystemJob(context, JobRun{"Sys", 0, "", action, force});
  }

  HandlerFixture fixture_;
};

// Shutdown requests go to a fake environment: nothing here may stop or log off the machine. What
// each request runs is platform/system_power_test's business.
class ShutdownTest : public SystemJobTest {
 protected:
  // Must happen before Run, which takes its context from the fixture.
  ShutdownTest() { fixture_.UseEnv(env_); }

  FakeEnv env_;
};

struct ShutdownCase {
  std::string what;
  int action;
  bool force;
  // The machine refuses the first request (the log-off too for action 4).
  bool first_fails;
  // The requests expected, in order, with their flags as a decimal number.
  std::vector<std::string> calls;
  bool ok;
  // Whether the log has the "secondary exitwindows" line. Actions 0 and 4 write it on failure
  // although no second request follows.
  bool secondary_line;
};
void PrintTo(const ShutdownCase& c, std::ostream* os) { *os << c.what; }

class ShutdownActionTest : public ShutdownTest,
                           public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(ShutdownActionTest, MapsTheRequestsAndWritesTheLines) {
  const ShutdownCase& c = GetParam();
  // A request without halt, reboot or power-off counts as a log-off, whatever its force flag. In a
  // failing case the log-off is still accepted, except for action 4, so a refused restart can
  // recover through its second request.
  env_.request_shutdown = [&c](unsigned flags) {
    bool log_off = (flags & (kShutdownHalt | kShutdownReboot | kShutdownPowerOff)) == 0;
    return c.first_fails && (!log_off || c.action == 4) ? Status::Failure("refused") : Status();
  };
  EXPECT_EQ(Run(c.action, c.force), c.ok ? JobOutcome::kSucceeded : JobOutcome::kFailed);
  EXPECT_EQ(env_.calls(), c.calls);
  std::string log = fixture_.JobLog();
  // Expected in each case, even for actions 0 and 5, which make no main request.
  EXPECT_THAT(fixture_.DebugLog(), HasSubstr("Debug:  starting ExitWindowsEx for winNT"));
  EXPECT_THAT(log, HasSubstr(c.ok ? "Shutdown windows successful." : "Shutdown windows failed."));
  if (c.secondary_line) {
    EXPECT_THAT(log, HasSubstr("ExitWindowsEx failed, secondary exitwindows used..."));
  } else {
    EXPECT_THAT(log, Not(HasSubstr("ExitWindowsEx failed")));
  }
}

// The numbers are sums of flags: halt 1, reboot 2, force 4, power off 8. A forced shutdown is 1 +
// 4 = 5, an unforced power-off 1 + 8 = 9 and a forced restart 2 + 4 = 6. The fallback log-off
// carries no force, hence 0.
INSTANTIATE_TEST_SUITE_P(
    Actions, ShutdownActionTest,
    ::testing::Values(
        ShutdownCase{"shut down forced", 1, true, false, {"RequestShutdown(5)"}, true, false},
        ShutdownCase{"power off waits for inhibitors without force",
                     2,
                     false,
                     false,
                     {"RequestShutdown(9)"},
                     true,
                     false},
        ShutdownCase{"restart without force", 3, false, false, {"RequestShutdown(2)"}, true, false},
        ShutdownCase{"restart forced", 3, true, false, {"RequestShutdown(6)"}, true, false},
        ShutdownCase{"log off", 4, true, false, {"RequestShutdown(4)"}, true, false},
        ShutdownCase{"failed restart falls back to log off",
                     3,
                     true,
                     true,
                     {"RequestShutdown(6)", "RequestShutdown(0)"},
                     true,
                     true},
        ShutdownCase{"failed log off has no second call",
                     4,
                     true,
                     true,
                     {"RequestShutdown(4)"},
                     false,
                     true},
        ShutdownCase{"action 5 only logs off", 5, true, false, {"RequestShutdown(0)"}, true, false},
        ShutdownCase{"action 0 asks for nothing and fails", 0, true, false, {}, false, true}),
    NameFromWhat());

// Processes of one name that is nobody else's: a copy of sleep named after this test process.
class EndProcessTest : public SystemJobTest {
 protected:
  // Uses the same comparison as the job, so what is counted here is what the job would find.
  std::vector<int> Matching() const {
    std::vector<int> pids;
    for (const ProcessEntry& process : ListProcesses()) {
      if (ProcessHasName(process, process_name_)) pids.push_back(process.pid);
    }
    return pids;
  }
  void StartSleepers(int count) {
    // The kernel takes the command name from the file that is run, so the copy gives the process
    // its unique name. "vxsleep" and an id of seven digits make 14 characters, within the 15 that
    // a command name can hold.
    std::string program = fixture_.home() + "/" + process_name_;
    ASSERT_EQ(RunToEnd({"cp", "/bin/sleep", program}), 0);
    for (int i = 0; i < count; ++i) {
      sleepers_.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{program, "60"}));
    }
    // A new child does not have the name until it runs the copy. Starting the job earlier could
    // miss some of them.
    ASSERT_TRUE(WaitUntil([&] { return Matching().size() == static_cast<size_t>(count); }, 10000));
  }

  // Unique to this test process, so tests running side by side never end each other's.
  const std::string process_name_ = "vxsleep" + std::to_string(getpid());
  std::vector<std::unique_ptr<ChildProcess>> sleepers_;
};

TEST_F(EndProcessTest, NormalExitEndsEveryMatchWithSigterm) {
  // Letter case plays no part.
  std::string upper = "VXSLEEP" + std::to_string(getpid());
  fixture_.Set("TimedJobs\\Sys", {{"sProcessName", upper}, {"sProcessKillType", "0"}});
  StartSleepers(3);
  EXPECT_EQ(Run(6), JobOutcome::kSucceeded);
  // Death by a signal is reported as 128 plus its number: 128 + 15 = 143 for SIGTERM on Linux.
  // Waiting for each sleeper proves that the job did not stop at the first match.
  for (auto& sleeper : sleepers_) EXPECT_EQ(sleeper->Wait(10000), 128 + SIGTERM);
  EXPECT_THAT(fixture_.JobLog(),
              HasSubstr("Process: " + upper + " terminated successfully (Normal exit)"));
}

TEST_F(EndProcessTest, ForcedExitSendsSigkill) {
  fixture_.Set("TimedJobs\\Sys", {{"sProcessName", process_name_}, {"sProcessKillType", "1"}});
  StartSleepers(1);
  EXPECT_EQ(Run(6), JobOutcome::kSucceeded);
  // 128 + 9 = 137, which tells a forced end from the 143 of a normal one.
  EXPECT_EQ(sleepers_[0]->Wait(10000), 128 + SIGKILL);
  EXPECT_THAT(fixture_.JobLog(), HasSubstr("Process: " + std::string(process_name_) +
                                           " terminated successfully (Forced exit)"));
}

TEST_F(EndProcessTest, NoMatchFailsWithTheLine) {
  // No kill type is set, and the line below still says "Normal exit": unforced is the default.
  fixture_.Set("TimedJobs\\Sys", {{"sProcessName", "vxnosuchprocess"}});
  EXPECT_EQ(Run(6), JobOutcome::kFailed);
  EXPECT_THAT(fixture_.JobLog(),
              HasSubstr("Process: vxnosuchprocess termination failed (Normal exit)"));
}

TEST_F(EndProcessTest, EmptyNameFailsSilently) {
  // The job has no sProcessName, so it fails before it writes a line.
  EXPECT_EQ(Run(6), JobOutcome::kFailed);
  EXPECT_THAT(fixture_.JobLog(), Not(HasSubstr("Process:")));
}

// SIGTERM is held back while the job runs, so a job that signals the service
// shows as a pending signal instead of ending the test.
class HeldSigterm {
 public:
  // A blocked signal stays pending instead of taking its default action, which for SIGTERM is to
  // end the process. The former mask is kept for the destructor.
  HeldSigterm() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGTERM);
    sigprocmask(SIG_BLOCK, &set_, &old_);
  }
  // A pending SIGTERM has to be consumed before the old mask returns; otherwise it would be
  // delivered at that moment and end the test. sigwait is called just when one is pending, because
  // it would block without one.
  ~HeldSigterm() {
    if (Pending()) {
      int signal = 0;
      sigwait(&set_, &signal);
    }
    sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  bool Pending() const {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGTERM) == 1;
  }

 private:
  sigset_t set_;
  sigset_t old_;
};

TEST_F(EndProcessTest, NeverEndsTheServiceItself) {
  std::string name = "vxself" + std::to_string(getpid());
  // PR_GET_NAME writes up to 16 bytes, the ending zero included. "vxself" with a seven-digit id is
  // 13 characters and fits.
  char old_name[16] = {};
  prctl(PR_GET_NAME, old_name);
  // The test takes the searched name itself and becomes the one process that matches. As the job
  // skips it, the result is a failure without a signal.
  prctl(PR_SET_NAME, name.c_str());
  fixture_.Set("TimedJobs\\Sys", {{"sProcessName", name}});
  HeldSigterm held;
  JobOutcome outcome = Run(6);
  prctl(PR_SET_NAME, old_name);
  EXPECT_FALSE(held.Pending());
  EXPECT_EQ(outcome, JobOutcome::kFailed);
  EXPECT_THAT(fixture_.JobLog(), HasSubstr("Process: " + name + " termination failed"));
}

// The leader of the service's process group (a wrapper that started it, or the
// unit's main process) goes with the service: it is spared too.
TEST_F(EndProcessTest, NeverEndsTheLeaderOfTheServiceGroup) {
  // Remembered so that the test can return to its group after joining the child's.
  pid_t own_group = getpgrp();
  if (getsid(0) == getpid()) GTEST_SKIP() << "a session leader cannot change its group";
  std::string program = fixture_.home() + "/" + process_name_;
  ASSERT_EQ(RunToEnd({"cp", "/bin/sleep", program}), 0);
  pid_t leader = fork();
  ASSERT_GE(leader, 0);
  if (leader == 0) {
    // Parent and child both set the group, so it exists whichever of them runs first. The parent's
    // call may fail once the child has started the copy, and its result is therefore ignored.
    setpgid(0, 0);
    execl(program.c_str(), program.c_str(), "60", static_cast<char*>(nullptr));
    // Reached if the copy could not be started. _exit leaves without running the test program's
    // exit handlers a second time in the child.
    _exit(127);
  }
  setpgid(leader, leader);
  ASSERT_TRUE(WaitUntil([&] { return Matching().size() == 1; }, 10000));
  // Now the child leads the group that this process belongs to, which is the situation the job has
  // to recognise.
  ASSERT_EQ(setpgid(0, leader), 0);
  fixture_.Set("TimedJobs\\Sys", {{"sProcessName", process_name_}, {"sProcessKillType", "1"}});
  JobOutcome outcome = Run(6);
  // A process that led its own group gets it back with 0; otherwise it rejoins the former group by
  // its id.
  setpgid(0, own_group == getpid() ? 0 : own_group);
  // A SIGKILL from the job would have doomed it before this SIGTERM arrives.
  kill(leader, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(leader, &status, 0), leader);
  // The first fatal signal decides what is reported here: SIGKILL if the job struck, SIGTERM if it
  // spared the leader.
  EXPECT_EQ(WTERMSIG(status), SIGTERM) << "the group leader was ended by the job";
  EXPECT_EQ(outcome, JobOutcome::kFailed);
}

TEST_F(SystemJobTest, EmptiesTheTrashAndSucceedsWhenAlreadyEmpty) {
  std::string stray = fixture_.home() + "/stray.txt";
  WriteWholeFile(stray, "x");
  std::string error;
  ASSERT_TRUE(fixture_.trash().MoveToTrash(stray, &error)) << error;
  EXPECT_EQ(Run(7), JobOutcome::kSucceeded);
  for (const char* part : {"/Trash/files", "/Trash/info"}) {
    // The folders themselves have to remain: a folder that cannot be listed gives no value and
    // fails the match.
    EXPECT_THAT(ListDirectory(fixture_.home() + part), Optional(IsEmpty())) << part;
  }
  // Nothing is left to delete this time, and that still counts as success.
  EXPECT_EQ(Run(7), JobOutcome::kSucceeded);
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr("Debug:  Function to empty recyclebin successfully invoked, result=0"));
}

TEST_F(ShutdownTest, OtherActionsDoNothingAndFail) {
  // 8 is the first number past the known actions. The fake environment shows that no request was
  // made.
  EXPECT_EQ(Run(8), JobOutcome::kFailed);
  EXPECT_THAT(env_.calls(), IsEmpty());
}

}  // namespace
}  // namespace vx
