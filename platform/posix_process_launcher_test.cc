/*
 * Runs PosixProcessLauncher against real child processes and checks what a parent can observe:
 * exit codes, handles, errors of failed starts, signal state, directory, process group,
 * descriptors and output files. The usual path is Start, then WaitForEnd polling QueryExit, then
 * Release, after which the handle is dead and no zombie may remain. Programs without a handle,
 * whether started detached or released while running, are collected by calling ReapDetached until
 * detached_count is zero. Several scripts report their findings through the exit code, so a
 * failing number tells which check went wrong.
 */
#include "platform/posix_process_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// An upper bound for polling, in milliseconds. It is far below the 600 seconds the sleep programs
// run, so a sleep seen to end within it did not simply finish.
constexpr int kWaitMs = 10'000;

// Waits (bounded) until the process has ended and returns its status.
ProcessStatus WaitForEnd(ProcessLauncher* launcher, ProcessHandle handle) {
  ProcessStatus status;
  WaitUntil(
      [&] {
        // Only still_active stops the polling. Whether the query worked, and whether time ran out,
        // is left for the caller to check in the returned status.
        status = launcher->QueryExit(handle);
        return !status.still_active;
      },
      kWaitMs);
  return status;
}

// True once `pid` is no child of this process any more: it was collected.
bool Collected(pid_t pid) {
  // WNOWAIT leaves an ended child uncollected, so asking does not take its status away from the
  // launcher. A running child or a zombie makes waitid return 0, which counts as not collected;
  // only ECHILD does.
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0 &&
         errno == ECHILD;
}

TEST(PosixProcessLauncherTest, ReportsExitCodesAndSignals) {
  // Death by signal is expected as 128 plus the signal number, as shells report it: SIGKILL is 9,
  // so 137. In the last case an exit code of 1 would mean that the shell outlived its SIGTERM.
  const struct {
    const char* script;
    uint32_t exit_code;
  } kCases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"kill -KILL $$", 128 + SIGKILL},
      {"kill -USR1 $$", 128 + SIGUSR1},
      {"kill -HUP $$", 128 + SIGHUP},
      {"kill -TERM $$; exit 1", 128 + SIGTERM},
  };
  PosixProcessLauncher launcher;
  for (const auto& c : kCases) {
    StartResult started = launcher.Start({.argv = {"sh", "-c", c.script}});
    ASSERT_TRUE(started.started) << started.error_text;
    // Zero is the handle of failed and detached starts, so a successful Start must give another
    // value.
    EXPECT_NE(started.handle, 0u);
    EXPECT_GT(started.pid, 0);
    ProcessStatus status = WaitForEnd(&launcher, started.handle);
    EXPECT_TRUE(status.queried) << c.script;
    EXPECT_FALSE(status.still_active) << c.script;
    EXPECT_EQ(status.exit_code, c.exit_code) << c.script;
    // The answer stays until the handle is released; then the handle is dead.
    EXPECT_EQ(launcher.QueryExit(started.handle).exit_code, c.exit_code);
    launcher.Release(started.handle);
    EXPECT_FALSE(launcher.QueryExit(started.handle).queried);
    // Dropping the handle without having waited for the child would leave a zombie, and this check
    // would fail.
    EXPECT_TRUE(Collected(started.pid));
  }
}

// The service blocks SIGTERM and SIGINT and may ignore signals; its programs
// must start with neither, or they could not be stopped the usual way.
TEST(PosixProcessLauncherTest, ProgramsStartWithDefaultSignals) {
  // A blocked mask and an ignored signal both survive fork and exec, unlike a handler. The test
  // sets up one of each in the parent: SIGTERM blocked, SIGINT ignored.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &blocked, &previous), 0);
  struct sigaction ignore {
  }, previous_int{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGINT, &ignore, &previous_int), 0);

  PosixProcessLauncher launcher;
  // The shell reaches exit 7 only if the signal did not kill it, so 7 instead of 143 (128 + 15) or
  // 130 (128 + 2) means the parent's signal state leaked through.
  StartResult term = launcher.Start({.argv = {"sh", "-c", "kill -TERM $$; exit 7"}});
  StartResult intr = launcher.Start({.argv = {"sh", "-c", "kill -INT $$; exit 7"}});
  // Put back before the next assertion, which may leave the function early and would otherwise
  // pass the changed signal state on to later tests.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGINT, &previous_int, nullptr);
  ASSERT_TRUE(term.started && intr.started);
  EXPECT_EQ(WaitForEnd(&launcher, term.handle).exit_code, 128u + SIGTERM);
  EXPECT_EQ(WaitForEnd(&launcher, intr.handle).exit_code, 128u + SIGINT);
  launcher.Release(term.handle);
  launcher.Release(intr.handle);
}

TEST(PosixProcessLauncherTest, TerminateGivesTheCallersExitCode) {
  PosixProcessLauncher launcher;
  StartResult started = launcher.Start({.argv = {"sleep", "600"}});
  ASSERT_TRUE(started.started) << started.error_text;
  // No race here: a sleep of 600 seconds cannot have ended by itself yet.
  EXPECT_TRUE(launcher.QueryExit(started.handle).still_active);
  // This code does not fit into the eight bits of a normal exit status, so it can only be reported
  // if the launcher remembers what the caller passed.
  ASSERT_TRUE(launcher.Terminate(started.handle, 0xC0000005u));
  ProcessStatus status = WaitForEnd(&launcher, started.handle);
  EXPECT_TRUE(status.queried);
  EXPECT_FALSE(status.still_active);
  EXPECT_EQ(status.exit_code, 0xC0000005u);
  // An ended process cannot be terminated again and keeps its code.
  EXPECT_FALSE(launcher.Terminate(started.handle, 1));
  EXPECT_EQ(launcher.QueryExit(started.handle).exit_code, 0xC0000005u);
  launcher.Release(started.handle);
  EXPECT_TRUE(Collected(started.pid));
}

TEST(PosixProcessLauncherTest, TerminateAfterTheEndFailsAndKeepsTheRealCode) {
  PosixProcessLauncher launcher;
  StartResult started = launcher.Start({.argv = {"sh", "-c", "exit 4"}});
  ASSERT_TRUE(started.started);
  ASSERT_FALSE(WaitForEnd(&launcher, started.handle).still_active);
  // The refused call must not leave its 9 behind in place of the program's own 4.
  EXPECT_FALSE(launcher.Terminate(started.handle, 9));
  EXPECT_EQ(launcher.QueryExit(started.handle).exit_code, 4u);
  launcher.Release(started.handle);
}

TEST(PosixProcessLauncherTest, NoProcessBehindHandleZeroOrAReleasedHandle) {
  PosixProcessLauncher launcher;
  // Callers may pass on the zero of a failed or detached start, so it must be answered like an
  // unknown handle. Release gives no result; returning normally is the check. Nothing was started
  // here, so 12345 was never handed out.
  EXPECT_FALSE(launcher.QueryExit(0).queried);
  EXPECT_FALSE(launcher.Terminate(0, 1));
  launcher.Release(0);
  EXPECT_FALSE(launcher.QueryExit(12345).queried);
}

TEST(PosixProcessLauncherTest, FailedStartsGiveErrnoAndText) {
  TempDir dir;
  // Serves two cases: as a program it lacks execute permission (EACCES), as a working directory it
  // is no directory (ENOTDIR).
  WriteWholeFile(dir.File("not-executable"), "#!/bin/sh\n");
  // A missing program and a missing working directory both give ENOENT, so the text has to tell
  // which step failed.
  const struct {
    ProcessStart request;
    int error_code;
    std::string error_text;
  } kCases[] = {
      {{.argv = {"vx-no-such-program"}},
       ENOENT,
       "cannot start \"vx-no-such-program\": No such file or directory"},
      // Launch method 1: the whole text is the program's name.
      {{.argv = {"/bin/sh -c true"}, .search_path = false},
       ENOENT,
       "cannot start \"/bin/sh -c true\": No such file or directory"},
      {{.argv = {"sh"}, .search_path = false},
       ENOENT,
       "cannot start \"sh\": No such file or directory"},
      {{.argv = {dir.File("not-executable")}},
       EACCES,
       "cannot start \"" + dir.File("not-executable") + "\": Permission denied"},
      {{.argv = {"true"}, .working_directory = dir.File("missing")},
       ENOENT,
       "working directory \"" + dir.File("missing") + "\": No such file or directory"},
      {{.argv = {"true"}, .working_directory = dir.File("not-executable")},
       ENOTDIR,
       "working directory \"" + dir.File("not-executable") + "\": Not a directory"},
      {{.argv = {}}, EINVAL, "no program given"},
  };
  PosixProcessLauncher launcher;
  for (const auto& c : kCases) {
    // Both ways of starting must report the same failure in the same words.
    for (bool detached : {false, true}) {
      StartResult result = detached ? launcher.StartDetached(c.request) : launcher.Start(c.request);
      EXPECT_FALSE(result.started) << c.error_text;
      EXPECT_EQ(result.handle, 0u);
      EXPECT_EQ(result.error_code, c.error_code) << c.error_text;
      EXPECT_EQ(result.error_text, c.error_text);
    }
  }
  // None of the seven failed detached starts may leave an entry waiting to be reaped.
  EXPECT_EQ(launcher.detached_count(), 0u);
}

TEST(PosixProcessLauncherTest, RunsInTheWorkingDirectory) {
  TempDir dir;
  TempDir elsewhere;
  // The script writes to a relative name, so the place of the output shows the child's directory
  // as well as its text does.
  WriteWholeFile(dir.File("tool"), "#!/bin/sh\npwd > where\n");
  chmod(dir.File("tool").c_str(), 0755);
  PosixProcessLauncher launcher;
  // A relative program path is found from the working directory.
  StartResult started = launcher.Start({.argv = {"./tool"}, .working_directory = dir.path()});
  ASSERT_TRUE(started.started) << started.error_text;
  EXPECT_EQ(WaitForEnd(&launcher, started.handle).exit_code, 0u);
  launcher.Release(started.handle);
  EXPECT_EQ(ReadWholeFile(dir.File("where")), dir.path() + "\n");

  // With sh -c the argument after the script becomes $0, here a path outside the working
  // directory. The file from the first run is overwritten and must now name the other directory.
  started = launcher.Start({.argv = {"sh", "-c", "pwd > \"$0\"", dir.File("where")},
                            .working_directory = elsewhere.path()});
  ASSERT_TRUE(started.started);
  WaitForEnd(&launcher, started.handle);
  launcher.Release(started.handle);
  EXPECT_EQ(ReadWholeFile(dir.File("where")), elsewhere.path() + "\n");
}

TEST(PosixProcessLauncherTest, NewProcessGroupOnRequest) {
  PosixProcessLauncher launcher;
  for (bool new_group : {false, true}) {
    StartResult started =
        launcher.Start({.argv = {"sleep", "600"}, .new_process_group = new_group});
    ASSERT_TRUE(started.started);
    // Read while the child still sleeps. A group leader's group id equals its own pid; without a
    // new group the child shares the test's.
    EXPECT_EQ(getpgid(started.pid), new_group ? started.pid : getpgrp()) << new_group;
    ASSERT_TRUE(launcher.Terminate(started.handle, 0));
    WaitForEnd(&launcher, started.handle);
    launcher.Release(started.handle);
  }
}

TEST(PosixProcessLauncherTest, NoFilesOfTheServiceButStdio) {
  // Opened without O_CLOEXEC on purpose, as careless code elsewhere might.
  int leaked = open("/dev/null", O_RDONLY);
  // Numbers 0 to 2 are standard streams, which the child has in any case, so a lower number would
  // prove nothing.
  ASSERT_GE(leaked, 3);
  // Exit 1 means the leaked descriptor is open in the child, exit 2 that its stdin is not
  // /dev/null, and 0 that both are as wanted.
  std::string script = "test -e /proc/$$/fd/" + std::to_string(leaked) +
                       " && exit 1; [ \"$(readlink /proc/$$/fd/0)\" = /dev/null ] || exit 2";
  // The test's own stdin may be /dev/null already: give it something else.
  int saved_stdin = dup(STDIN_FILENO);
  TempDir dir;
  WriteWholeFile(dir.File("input"), "typed\n");
  int input = open(dir.File("input").c_str(), O_RDONLY);
  ASSERT_TRUE(saved_stdin >= 0 && input >= 0 && dup2(input, STDIN_FILENO) == STDIN_FILENO);
  PosixProcessLauncher launcher;
  StartResult started = launcher.Start({.argv = {"sh", "-c", script}});
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
  close(input);
  close(leaked);
  ASSERT_TRUE(started.started);
  EXPECT_EQ(WaitForEnd(&launcher, started.handle).exit_code, 0u);
  launcher.Release(started.handle);
}

TEST(PosixProcessLauncherTest, BothStreamsGoToTheOutputFileAndNoPipe) {
  TempDir dir;
  // The old line must be gone at the end, so the file is expected to be emptied at the start
  // although the streams append.
  WriteWholeFile(dir.File("run.log"), "left from before\n");
  PosixProcessLauncher launcher;
  // Each stream is the file itself, opened for appending: never a pipe.
  std::string script =
      "echo out; echo err >&2; echo out2; "
      "case \"$(readlink /proc/$$/fd/1)|$(readlink /proc/$$/fd/2)\" in "
      "\"$0|$0\") ;; *) exit 7;; esac; "
      "grep -q 'flags:.*[2367]...$' /proc/$$/fdinfo/1 || exit 8";
  // The log's path is also passed as $0, against which the script compares both streams (exit 7).
  // Exit 8 means no append mode: fdinfo shows flags in octal, O_APPEND is 02000, so the fourth
  // digit from the right must contain 2, as in 0102001.
  StartResult started = launcher.Start(
      {.argv = {"sh", "-c", script, dir.File("run.log")}, .output_file = dir.File("run.log")});
  ASSERT_TRUE(started.started) << started.error_text;
  EXPECT_EQ(WaitForEnd(&launcher, started.handle).exit_code, 0u);
  launcher.Release(started.handle);
  EXPECT_EQ(ReadWholeFile(dir.File("run.log")), "out\nerr\nout2\n");

  // A file that cannot be opened is a failed start that says why.
  started = launcher.Start({.argv = {"true"}, .output_file = dir.File("no-such-folder/run.log")});
  EXPECT_FALSE(started.started);
  EXPECT_EQ(started.error_code, ENOENT);
  EXPECT_NE(started.error_text.find("no-such-folder/run.log"), std::string::npos);
}

TEST(PosixProcessLauncherTest, DetachedProgramsAreCollectedWithoutStealingJobCodes) {
  TempDir dir;
  PosixProcessLauncher launcher;
  // Started first and queried last: if ReapDetached waited for just any child, it could swallow
  // this status and the 9 would be lost.
  StartResult job = launcher.Start({.argv = {"sh", "-c", "exit 9"}});
  ASSERT_TRUE(job.started);
  std::vector<pid_t> detached;
  for (int i = 0; i < 5; ++i) {
    StartResult result = launcher.StartDetached(
        {.argv = {"sh", "-c", "echo done > \"$0\"", dir.File("out" + std::to_string(i))}});
    ASSERT_TRUE(result.started) << result.error_text;
    // A detached program is known by its pid alone; there is nothing to release.
    EXPECT_EQ(result.handle, 0u);
    detached.push_back(result.pid);
  }
  ASSERT_TRUE(WaitUntil(
      [&] {
        launcher.ReapDetached();
        return launcher.detached_count() == 0;
      },
      kWaitMs));
  for (pid_t pid : detached) EXPECT_TRUE(Collected(pid)) << pid;
  EXPECT_EQ(ReadWholeFile(dir.File("out4")), "done\n");
  EXPECT_EQ(WaitForEnd(&launcher, job.handle).exit_code, 9u);
  launcher.Release(job.handle);
}

// A job the loop gives up on (termination rules 3 and 4) keeps running and is
// collected once it ends.
TEST(PosixProcessLauncherTest, ReleasedRunningProgramIsCollectedLater) {
  PosixProcessLauncher launcher;
  StartResult started = launcher.Start({.argv = {"sleep", "600"}});
  ASSERT_TRUE(started.started);
  launcher.Release(started.handle);
  // Releasing a running program neither kills it nor waits for it, but moves it to those
  // ReapDetached looks after.
  EXPECT_EQ(launcher.detached_count(), 1u);
  EXPECT_FALSE(Collected(started.pid));
  // The handle is gone, so the test signals the pid directly; the launcher learns of the end only
  // by reaping.
  ASSERT_EQ(kill(started.pid, SIGKILL), 0);
  ASSERT_TRUE(WaitUntil(
      [&] {
        launcher.ReapDetached();
        return launcher.detached_count() == 0;
      },
      kWaitMs));
  EXPECT_TRUE(Collected(started.pid));
}

}  // namespace
}  // namespace vx
