/*
 * Compares a wanted name with the two names a process entry carries, ignoring ASCII case.
 */
#include "jobs/system/process_name.h"

#include "platform/ascii.h"

namespace vx {

bool ProcessHasName(const ProcessEntry& process, std::string_view name) {
  // Otherwise an empty name would equal an empty executable field.
  if (name.empty()) return false;
  return EqualsIgnoreAsciiCase(process.name, name) ||
         EqualsIgnoreAsciiCase(process.executable, name);
}

}  // namespace vx
