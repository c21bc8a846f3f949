#include "platform/signal_process.h"

#include <signal.h>

namespace vx {

bool EndProcess(int pid, bool forced) {
  return pid > 0 && ::kill(pid, forced ? SIGKILL : SIGTERM) == 0;
}

}  // namespace vx
