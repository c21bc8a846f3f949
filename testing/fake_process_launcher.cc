/*
 * Plays back process starts and terminations that a test has queued. The Expect methods fill the
 * queues, Start, StartDetached and Terminate take entries from the front, and the destructor
 * reports what is left over. A successful Start enters the process in processes_, where Exit,
 * QueryExit, Terminate and Release find it through Live. A handle from ExpectStart is therefore
 * known early but can be given to those methods only after the matching Start.
 */
#include "testing/fake_process_launcher.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/command_line.h"

namespace vx {

FakeProcessLauncher::~FakeProcessLauncher() {
  if (!start_script_.empty()) {
    ADD_FAILURE() << start_script_.size() << " scripted Start() call(s) never made";
  }
  if (!detached_script_.empty()) {
    ADD_FAILURE() << detached_script_.size() << " scripted StartDetached() call(s) never made";
  }
  // Terminate and ExpectTerminate create a queue for a handle on first use, and used-up queues
  // stay in the map, so empty ones are skipped.
  for (const auto& [handle, script] : terminate_script_) {
    if (!script.empty()) ADD_FAILURE() << "scripted Terminate(" << handle << ") never made";
  }
}

ProcessHandle FakeProcessLauncher::ExpectStart() {
  // The handle is fixed when the start is scripted, not when it happens. Two calls give 0x100 and
  // 0x104, even with an ExpectStartFailure between them, as that takes no handle.
  ProcessHandle handle = next_handle_;
  next_handle_ += 4;
  start_script_.push_back(ScriptedStart{.succeeds = true, .handle = handle});
  return handle;
}

void FakeProcessLauncher::ExpectStartFailure(int error_code, const std::string& error_text) {
  start_script_.push_back(
      ScriptedStart{.succeeds = false, .error_code = error_code, .error_text = error_text});
}

void FakeProcessLauncher::ExpectStartDetached() {
  detached_script_.push_back(ScriptedStart{.succeeds = true});
}

void FakeProcessLauncher::ExpectStartDetachedFailure(int error_code,
                                                     const std::string& error_text) {
  detached_script_.push_back(
      ScriptedStart{.succeeds = false, .error_code = error_code, .error_text = error_text});
}

StartResult FakeProcessLauncher::Next(std::deque<ScriptedStart>* script,
                                      const ProcessStart& request, const char* call) {
  StartResult result;
  // An unscripted start also returns an ordinary failure with EPERM, so the code under test goes
  // down its own error path.
  if (script->empty()) {
    ADD_FAILURE() << "unexpected " << call << "(" << JoinCommandLine(request.argv) << ")";
    result.error_code = EPERM;
    result.error_text = "unexpected start";
    return result;
  }
  // Copied because pop_front destroys the entry.
  ScriptedStart next = script->front();
  script->pop_front();
  if (!next.succeeds) {
    result.error_code = next.error_code;
    result.error_text = next.error_text;
    return result;
  }
  result.started = true;
  result.handle = next.handle;
  // Both kinds of start share this counter and failed ones use no number: success, failure,
  // success gives 4000 and 4001.
  result.pid = next_pid_++;
  return result;
}

StartResult FakeProcessLauncher::Start(const ProcessStart& request) {
  // Recorded before the outcome is known, so starts() also holds the failed and the unscripted
  // requests.
  starts_.push_back(request);
  StartResult result = Next(&start_script_, request, "Start");
  if (result.started) processes_[result.handle] = FakeProcess{.pid = result.pid};
  return result;
}

StartResult FakeProcessLauncher::StartDetached(const ProcessStart& request) {
  detached_starts_.push_back(request);
  // A detached process is not entered in processes_, and its result carries handle 0 because
  // ExpectStartDetached sets none. It can be neither queried nor terminated later.
  return Next(&detached_script_, request, "StartDetached");
}

FakeProcessLauncher::FakeProcess* FakeProcessLauncher::Live(ProcessHandle handle,
                                                            const char* call) {
  auto it = processes_.find(handle);
  if (it == processes_.end()) {
    ADD_FAILURE() << call << "(" << handle << "): handle never given out";
    return nullptr;
  }
  // Released entries stay in the map, which is how a use after release is told apart from a handle
  // that was never given out.
  if (it->second.released) {
    ADD_FAILURE() << call << "(" << handle << "): handle already released";
    return nullptr;
  }
  return &it->second;
}

void FakeProcessLauncher::Exit(ProcessHandle handle, uint32_t exit_code) {
  FakeProcess* process = Live(handle, "Exit");
  if (process == nullptr) return;
  process->ended = true;
  process->exit_code = exit_code;
}

void FakeProcessLauncher::ExpectTerminate(ProcessHandle handle, uint32_t exit_code, bool succeeds) {
  terminate_script_[handle].push_back(ScriptedTerminate{exit_code, succeeds});
}

ProcessStatus FakeProcessLauncher::QueryExit(ProcessHandle handle) {
  // Handle 0 has to be handled before Live, which would report it as never given out. Terminate
  // and Release do the same.
  if (handle == 0) return ProcessStatus{};
  FakeProcess* process = Live(handle, "QueryExit");
  if (process == nullptr) return ProcessStatus{};
  if (!process->ended) return ProcessStatus{.queried = true, .still_active = true};
  return ProcessStatus{.queried = true, .exit_code = process->exit_code};
}

bool FakeProcessLauncher::Terminate(ProcessHandle handle, uint32_t exit_code) {
  if (handle == 0) return false;
  FakeProcess* process = Live(handle, "Terminate");
  if (process == nullptr) return false;
  std::deque<ScriptedTerminate>& script = terminate_script_[handle];
  if (script.empty()) {
    ADD_FAILURE() << "unexpected Terminate(" << handle << ", " << exit_code << ")";
    return false;
  }
  ScriptedTerminate expected = script.front();
  // The entry is used up even if the exit code does not match. With 5 scripted and 6 passed, the
  // test fails but the process still ends, with code 6.
  script.pop_front();
  EXPECT_EQ(exit_code, expected.exit_code) << "Terminate(" << handle << ") exit code";
  // A process that has already ended keeps its first exit code, and the call returns false even if
  // the script says it succeeds.
  if (!expected.succeeds || process->ended) return false;
  process->ended = true;
  process->exit_code = exit_code;
  return true;
}

void FakeProcessLauncher::Release(ProcessHandle handle) {
  if (handle == 0) return;
  FakeProcess* process = Live(handle, "Release");
  // Releasing does not end the process or require that it has ended; it only closes the handle to
  // further use.
  if (process != nullptr) process->released = true;
}

bool FakeProcessLauncher::released(ProcessHandle handle) const {
  auto it = processes_.find(handle);
  return it != processes_.end() && it->second.released;
}

size_t FakeProcessLauncher::open_handles() const {
  size_t open = 0;
  for (const auto& [handle, process] : processes_) open += process.released ? 0 : 1;
  return open;
}

}  // namespace vx
