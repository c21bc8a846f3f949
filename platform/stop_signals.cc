/*
 * Keeps SIGTERM and SIGINT pending instead of ending the process; threads started afterwards
 * inherit the mask.
 */
#include "platform/stop_signals.h"

#include <signal.h>

namespace vx {

void BlockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
}

}  // namespace vx
