#ifndef VANTORIX_PLATFORM_POSIX_PROCESS_LAUNCHER_H_
#define VANTORIX_PLATFORM_POSIX_PROCESS_LAUNCHER_H_

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <vector>

#include "platform/process_launcher.h"

namespace vx {

// Starts programs with posix_spawn and holds each one as a pidfd, so that its
// exit is collected for this process only (waitid on that pidfd; never a wait
// for any child, which would steal exits from other code). Requires that
// SIGCHLD is not ignored, as the kernel would then discard the exits.
//
// Programs still running when the launcher goes away keep running.
class PosixProcessLauncher : public ProcessLauncher {
 public:
  PosixProcessLauncher() = default;
  PosixProcessLauncher(const PosixProcessLauncher&) = delete;
  PosixProcessLauncher& operator=(const PosixProcessLauncher&) = delete;
  ~PosixProcessLauncher() override;

  StartResult Start(const ProcessStart& request) override;
  StartResult StartDetached(const ProcessStart& request) override;
  ProcessStatus QueryExit(ProcessHandle handle) override;
  bool Terminate(ProcessHandle handle, uint32_t exit_code) override;
  void Release(ProcessHandle handle) override;
  void ReapDetached() override;

  // Detached programs not collected yet (released running jobs included).
  size_t detached_count() const { return detached_.size(); }

 private:
  enum class Fate { kRunning, kEnded, kLost };
  struct Child {
    int pidfd = -1;
    pid_t pid = 0;
    Fate fate = Fate::kRunning;
    uint32_t exit_code = 0;
    bool terminated = false;
    uint32_t terminate_code = 0;
  };

  // Starts the program and opens its pidfd; false with `result` holding the error.
  bool Spawn(const ProcessStart& request, StartResult* result, int* pidfd);
  // Collects the child's exit if it has one.
  static void Poll(Child* child);

  std::map<ProcessHandle, Child> children_;
  std::vector<Child> detached_;
  ProcessHandle next_handle_ = 1;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_POSIX_PROCESS_LAUNCHER_H_
