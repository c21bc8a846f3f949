/*
 * Turns off the process's dumpable flag with one prctl call, which returns 0 on success.
 */
#include "platform/core_dump_guard.h"

#include <sys/prctl.h>

namespace vx {

bool KeepOutOfCoreDumps() { return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0; }

}  // namespace vx
