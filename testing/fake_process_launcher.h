#ifndef VANTORIX_TESTING_FAKE_PROCESS_LAUNCHER_H_
#define VANTORIX_TESTING_FAKE_PROCESS_LAUNCHER_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_launcher.h"

namespace vx {

// A launcher that starts nothing: the test scripts every start and every
// termination beforehand and says when a process ends. Calls that were not
// scripted, queries of handles it never gave out or already took back, and a
// second release are test failures (ADD_FAILURE); so are scripted starts and
// terminations still unused when it goes away.
//
// Handle 0 is "no process", as for the real launcher: querying it fails,
// terminating it fails, releasing it does nothing, and none of that is an
// error of the caller.
class FakeProcessLauncher : public ProcessLauncher {
 public:
  FakeProcessLauncher() = default;
  FakeProcessLauncher(const FakeProcessLauncher&) = delete;
  FakeProcessLauncher& operator=(const FakeProcessLauncher&) = delete;
  ~FakeProcessLauncher() override;

  // The next Start() succeeds; returns the handle it will give (0x100, 0x104, ...).
  // The process is still active until Exit().
  ProcessHandle ExpectStart();
  // The next Start() fails with this errno value and text.
  void ExpectStartFailure(int error_code, const std::string& error_text);
  // The same for StartDetached().
  void ExpectStartDetached();
  void ExpectStartDetachedFailure(int error_code, const std::string& error_text);

  // The process ends by itself with `exit_code`.
  void Exit(ProcessHandle handle, uint32_t exit_code);
  // The next Terminate() of `handle` must pass `exit_code`. It succeeds, ending
  // the process with that code at once, if `succeeds` and the process has not
  // ended; otherwise it returns false.
  void ExpectTerminate(ProcessHandle handle, uint32_t exit_code, bool succeeds = true);

  // The requests seen, in order.
  const std::vector<ProcessStart>& starts() const { return starts_; }
  const std::vector<ProcessStart>& detached_starts() const { return detached_starts_; }
  bool released(ProcessHandle handle) const;
  // Handles given out and not released yet.
  size_t open_handles() const;
  int reap_calls() const { return reap_calls_; }

  StartResult Start(const ProcessStart& request) override;
  StartResult StartDetached(const ProcessStart& request) override;
  ProcessStatus QueryExit(ProcessHandle handle) override;
  bool Terminate(ProcessHandle handle, uint32_t exit_code) override;
  void Release(ProcessHandle handle) override;
  void ReapDetached() override { ++reap_calls_; }

 private:
  struct ScriptedStart {
    bool succeeds = true;
    ProcessHandle handle = 0;
    int error_code = 0;
    std::string error_text{};
  };
  struct ScriptedTerminate {
    uint32_t exit_code = 0;
    bool succeeds = true;
  };
  struct FakeProcess {
    int pid = 0;
    bool ended = false;
    uint32_t exit_code = 0;
    bool released = false;
  };

  // The process behind a handle the caller may still use; nullptr (and a
  // test failure) otherwise.
  FakeProcess* Live(ProcessHandle handle, const char* call);
  StartResult Next(std::deque<ScriptedStart>* script, const ProcessStart& request,
                   const char* call);

  std::deque<ScriptedStart> start_script_;
  std::deque<ScriptedStart> detached_script_;
  std::map<ProcessHandle, std::deque<ScriptedTerminate>> terminate_script_;
  std::map<ProcessHandle, FakeProcess> processes_;
  std::vector<ProcessStart> starts_;
  std::vector<ProcessStart> detached_starts_;
  ProcessHandle next_handle_ = 0x100;
  int next_pid_ = 4000;
  int reap_calls_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_FAKE_PROCESS_LAUNCHER_H_
