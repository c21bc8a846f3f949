#ifndef VANTORIX_PLATFORM_CURRENT_DIRECTORY_H_
#define VANTORIX_PLATFORM_CURRENT_DIRECTORY_H_

#include <optional>
#include <string>

namespace vx {

// Makes `path` the current directory of the whole process; false when it
// cannot be entered, and the current directory stays as it was.
bool ChangeCurrentDirectory(const std::string& path);

// The process's current directory; nullopt when it cannot be determined (for
// instance after it was removed).
std::optional<std::string> CurrentDirectory();

}  // namespace vx

#endif  // VANTORIX_PLATFORM_CURRENT_DIRECTORY_H_
