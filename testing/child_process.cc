/*
 * Runs real programs for tests, with stdin from /dev/null and stdout and stderr sent to two
 * temporary files. The constructor forks and execs, Wait polls for the exit through WaitUntil, and
 * Stdout and Stderr read the files back, so they may return partial output while the program still
 * runs. A positive pid_ means a child not yet reaped; Wait resets it to -1, after which Signal and
 * the destructor send nothing to a pid the system may have reused.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "testing/temp_dir.h"

namespace vx {
namespace {

std::string TempOutputPath(const char* what) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vx-" + what + ".XXXXXX";
  // mkstemp fills in the XXXXXX in place and creates the file; the child opens it without O_CREAT,
  // so it must exist before the fork.
  int fd = mkstemp(pattern.data());
  if (fd >= 0) close(fd);
  return pattern;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& env)
    : out_path_(TempOutputPath("out")), err_path_(TempOutputPath("err")) {
  pid_ = fork();
  if (pid_ == 0) {
    int out = open(out_path_.c_str(), O_WRONLY | O_TRUNC);
    int err = open(err_path_.c_str(), O_WRONLY | O_TRUNC);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the atexit handlers and stdio buffers that the
    // fork copied from the test.
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unlink(out_path_.c_str());
  unlink(err_path_.c_str());
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int ChildProcess::Wait(int timeout_ms) {
  int status = 0;
  bool done =
      WaitUntil([&] { return pid_ <= 0 || waitpid(pid_, &status, WNOHANG) == pid_; }, timeout_ms);
  // pid_ stays set on a timeout, so the caller can wait again and the destructor still kills the
  // child.
  if (!done) return -1;
  pid_ = -1;
  // An exit code of 3 gives 3; death by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ChildProcess::Stdout() const { return ReadWholeFile(out_path_); }
std::string ChildProcess::Stderr() const { return ReadWholeFile(err_path_); }

int RunToEnd(const std::vector<std::string>& argv, std::string* out, std::string* err,
             const std::vector<std::string>& env) {
  ChildProcess child(argv, env);
  int code = child.Wait(90'000);
  if (out != nullptr) *out = child.Stdout();
  if (err != nullptr) *err = child.Stderr();
  return code;
}

std::string FakeTimePreload() { return "LD_PRELOAD=" VX_FAKETIME_PRELOAD; }

std::vector<std::string> FakeTimeEnvironment(const std::string& local_time) {
  return {FakeTimePreload(), "FAKETIME=@" + local_time, "FAKETIME_DONT_RESET=1"};
}

bool WaitUntil(const std::function<bool()>& condition, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // The condition is tested before the deadline, so it runs once even with a timeout of 0.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace vx
