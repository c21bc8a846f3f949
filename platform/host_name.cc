/*
 * Asks gethostname, holding back the zeroed buffer's last byte as terminator.
 */
#include "platform/host_name.h"

#include <unistd.h>

namespace vx {

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace vx
