#ifndef VANTORIX_TESTING_CHILD_PROCESS_H_
#define VANTORIX_TESTING_CHILD_PROCESS_H_

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vx {

// A program started by an integration test, with its output captured to files.
// Killed (SIGKILL) if still running when the object goes away.
class ChildProcess {
 public:
  // `env` entries "NAME=value" are added to the test's own environment.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  void Signal(int signal);
  // Waits up to `timeout_ms` for the exit; returns the exit code, 128 + signal
  // number when killed by a signal, or -1 on timeout.
  int Wait(int timeout_ms);
  std::string Stdout() const;
  std::string Stderr() const;

 private:
  pid_t pid_ = -1;
  std::string out_path_;
  std::string err_path_;
};

// Runs a program to its end (at most 90 s) and returns its exit code; output
// goes to `out` and `err` when given.
int RunToEnd(const std::vector<std::string>& argv, std::string* out = nullptr,
             std::string* err = nullptr, const std::vector<std::string>& env = {});

// The environment entry that loads libfaketime into a program.
std::string FakeTimePreload();

// Environment entries that start a program's clock at `local_time`
// ("2002-04-14 10:05:30") and let it run on from there, as faketime does, but
// without faketime's own parent process, so signals reach the program itself.
std::vector<std::string> FakeTimeEnvironment(const std::string& local_time);

// Polls `condition` every 20 ms until it holds or `timeout_ms` passes. For
// waiting on another process; never a measure of speed.
bool WaitUntil(const std::function<bool()>& condition, int timeout_ms);

}  // namespace vx

#endif  // VANTORIX_TESTING_CHILD_PROCESS_H_
