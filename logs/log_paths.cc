/*
 * Decides which file a stored log path stands for.
 */
#include "logs/log_paths.h"

#include "platform/ascii.h"

namespace vx {

std::string LogFilePath(std::string_view stored, std::string_view windows_default,
                        const std::string& home) {
  if (!stored.empty() && !EqualsIgnoreAsciiCase(stored, windows_default)) {
    return std::string(stored);
  }
  // Without a backslash rfind gives npos, and npos + 1 is 0, so the whole name is kept.
  std::string_view file = windows_default.substr(windows_default.rfind('\\') + 1);
  return home + "/log/" + std::string(file);
}

}  // namespace vx
