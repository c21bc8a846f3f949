#ifndef VANTORIX_PLATFORM_PATH_NAMES_H_
#define VANTORIX_PLATFORM_PATH_NAMES_H_

#include <optional>
#include <string>

namespace vx {

// The folder that holds `path`: everything before its last "/", "/" for an entry of the root
// and "." for a bare name.
std::string ParentOf(const std::string& path);

// `path` absolute, with every link, "." and ".." resolved; nullopt when it cannot be resolved
// (a missing entry included).
std::optional<std::string> RealPath(const std::string& path);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_PATH_NAMES_H_
