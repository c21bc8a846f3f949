/*
 * Turns the request flags into one systemctl or loginctl command, runs it and reports its exit
 * code as a Status.
 */
#include "platform/system_power.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/run_command.h"

namespace vx {

Status RequestShutdown(unsigned flags) {
  std::vector<std::string> argv;
  // The first match wins: halt with power-off (1 | 8 = 9) gives "poweroff". Force alone (4)
  // matches no verb and logs off.
  const char* verb = (flags & kShutdownPowerOff) != 0 ? "poweroff"
                     : (flags & kShutdownReboot) != 0 ? "reboot"
                     : (flags & kShutdownHalt) != 0   ? "halt"
                                                      : nullptr;
  if (verb == nullptr) {
    argv = {ExternalCommand("loginctl"), "terminate-user", std::to_string(::getuid())};
  } else {
    argv = {ExternalCommand("systemctl")};
    if ((flags & kShutdownForce) != 0) argv.push_back("--check-inhibitors=no");
    argv.push_back(verb);
  }
  return ExitStatus(argv.front(), RunCommand(argv));
}

}  // namespace vx
