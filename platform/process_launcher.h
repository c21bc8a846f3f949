#ifndef VANTORIX_PLATFORM_PROCESS_LAUNCHER_H_
#define VANTORIX_PLATFORM_PROCESS_LAUNCHER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// Names a process started by a ProcessLauncher, as a process handle does on
// other systems: a small number that is never reused while the launcher lives,
// so a recycled process id cannot be mistaken for a job's process. 0 is no
// process. It is printed as the "process handle" in log lines.
using ProcessHandle = uint32_t;

// What to start.
struct ProcessStart {
  // argv[0] names the program. With `search_path` it is looked up on PATH when
  // it holds no "/"; without, it is a path as it stands, so a whole command
  // text given as argv[0] names a file of that name.
  std::vector<std::string> argv{};
  bool search_path = true;
  // Empty: the service's own working directory. A relative program path
  // holding a "/" is resolved from this directory.
  std::string working_directory{};
  // The program becomes the leader of a new process group.
  bool new_process_group = false;
  // Not empty: the program's standard output and error both go to this file,
  // opened (created, or emptied) by the launcher for appending and handed to
  // the program, so the program never waits on the service to read from it and
  // keeps writing after the service has gone.
  std::string output_file{};
  // "NAME=value" entries added to the service's environment for the program
  // (an entry replaces the service's own of the same name).
  std::vector<std::string> environment{};
};

struct StartResult {
  bool started = false;
  // 0 for a detached start.
  ProcessHandle handle = 0;
  int pid = 0;
  // When not started: the errno value and a text for the log.
  int error_code = 0;
  std::string error_text{};
};

// The answer to an exit-code query.
struct ProcessStatus {
  // false: the handle names no process (0, released, or never given out).
  bool queried = false;
  // The process has not ended yet. Kept apart from `exit_code`: no code,
  // not even 259, is ever read as "still active".
  bool still_active = false;
  // When ended: the program's exit status (0 to 255); 128 + the signal number
  // when a signal ended it (as shells report it: SIGSEGV gives 139); or the
  // code given to Terminate() when that ended it.
  uint32_t exit_code = 0;
};

// Starts and watches the job programs and starts the detached ones. The job
// loop holds one and calls it from the service thread only; tests give the
// loop testing/fake_process_launcher.h instead.
//
// Every program starts with the service's environment, an empty signal mask
// and default signal dispositions, stdin from /dev/null, stdout and stderr as
// the service's own (or its `output_file`), and no other open files of the
// service.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  // Starts a program that the caller watches through the returned handle
  // until it calls Release().
  virtual StartResult Start(const ProcessStart& request) = 0;

  // Starts a program nobody waits for (post-job actions, the custom mailer, a
  // file opened by launch method 2). It gets no handle; the launcher collects
  // its exit so that it never lingers as a zombie.
  virtual StartResult StartDetached(const ProcessStart& request) = 0;

  // Whether the process is still active, else how it ended. Once ended, the
  // same answer is given until Release().
  virtual ProcessStatus QueryExit(ProcessHandle handle) = 0;

  // Ends the process at once (SIGKILL to the process itself, not its group);
  // a later QueryExit() reports `exit_code` as its exit code once the system
  // has ended it. false, and nothing changes, when the process has already
  // ended (its own exit code stays) or the handle names no process.
  virtual bool Terminate(ProcessHandle handle, uint32_t exit_code) = 0;

  // Gives the handle back; it names no process afterwards. A process that is
  // still running keeps running and is collected when it ends, as a detached
  // one. Releasing 0 does nothing.
  virtual void Release(ProcessHandle handle) = 0;

  // Collects detached programs that have ended. Every other call does this
  // too; the service also calls it once a pass so that nothing waits long.
  virtual void ReapDetached() = 0;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_PROCESS_LAUNCHER_H_
