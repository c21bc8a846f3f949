#ifndef VANTORIX_PLATFORM_PROCESS_IDENTITY_H_
#define VANTORIX_PLATFORM_PROCESS_IDENTITY_H_

#include <string>

namespace vx {

// A text that names one process for as long as it lives: "PID:START", START
// being when it started in clock ticks since boot, so that a later process
// given the same id does not pass for it. Empty when no living process has
// the id (a zombie is not living).
std::string ProcessIdentity(int pid);

// The identity of the running program.
std::string OwnProcessIdentity();

// Whether `identity` (from ProcessIdentity) still names a living process.
bool IsProcessAlive(const std::string& identity);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_PROCESS_IDENTITY_H_
