/*
 * Sends one signal to a single process and reports a failed kill() as a Status.
 */
#include "platform/signal_process.h"

#include <signal.h>

#include <cerrno>
#include <string>

namespace vx {

Status EndProcess(int pid, bool forced) {
  // To kill(), zero or a negative pid means a process group or every process.
  if (pid <= 0) return Status::Failure("no process " + std::to_string(pid));
  if (::kill(pid, forced ? SIGKILL : SIGTERM) != 0) {
    return PosixError("signal to process " + std::to_string(pid), errno);
  }
  return Status();
}

}  // namespace vx
