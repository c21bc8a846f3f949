#ifndef VANTORIX_JOBS_SYSTEM_WINDOWS_NT_JOB_H_
#define VANTORIX_JOBS_SYSTEM_WINDOWS_NT_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// How long a service start or stop waits at most for a unit that stays on its
// way (activating or deactivating), and the pause between two looks at it.
inline constexpr int kServiceWaitLimitMs = 60000;
inline constexpr int kServicePollMs = 250;
// How often the service thread looks up from a REXEC or SU call in progress.
inline constexpr int kCompanionPollMs = 100;

// The companion library for REXEC and SU, found on the loader's search path.
inline constexpr char kCompanionLibrary[] = "libvxwnt.so";

// Job type 14, chosen by iNTCommandType: 0 REXEC and 1 SU through the companion
// library kCompanionLibrary (opened through the environment for the call), 2 a service start or
// stop through systemd; any other value does nothing and succeeds. The environment's Pause holds
// the service thread between two looks at a service on its way. The handler's pump runs after
// each pause and, while a REXEC or SU call is in progress on a thread of its own, every
// kCompanionPollMs.
JobOutcome RunWindowsNtJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_WINDOWS_NT_JOB_H_
