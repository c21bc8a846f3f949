/*
 * Wraps chdir and getcwd, reporting failure through the return value.
 */
#include "platform/current_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace vx {

bool ChangeCurrentDirectory(const std::string& path) {
  return !path.empty() && ::chdir(path.c_str()) == 0;
}

std::optional<std::string> CurrentDirectory() {
  // Given a null buffer and size 0, getcwd allocates one as long as the path needs, which has to
  // be released with free.
  std::unique_ptr<char, decltype(&::free)> cwd(::getcwd(nullptr, 0), &::free);
  if (cwd == nullptr) return std::nullopt;
  return std::string(cwd.get());
}

}  // namespace vx
