#ifndef VANTORIX_PLATFORM_HOME_DIR_H_
#define VANTORIX_PLATFORM_HOME_DIR_H_

#include <string>

namespace vx {

// The home a program uses: `option` when given, else $VX_HOME, else
// /var/lib/vantorix for root and $XDG_STATE_HOME/vantorix
// (~/.local/state/vantorix) for anyone else. Returned as an absolute path.
std::string ResolveHome(const std::string& option);

// Creates the folder and its parents (mode 0700 for what it creates); true when
// it exists afterwards.
bool EnsureDirectory(const std::string& path, std::string* error);

// Absolute path of the running executable.
std::string ExecutablePath();

}  // namespace vx

#endif  // VANTORIX_PLATFORM_HOME_DIR_H_
