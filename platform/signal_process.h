#ifndef VANTORIX_PLATFORM_SIGNAL_PROCESS_H_
#define VANTORIX_PLATFORM_SIGNAL_PROCESS_H_

#include "platform/status.h"

namespace vx {

// Ends the process `pid`: SIGKILL when `forced`, else SIGTERM, which lets it
// clean up. Succeeds when the signal was delivered.
Status EndProcess(int pid, bool forced);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SIGNAL_PROCESS_H_
