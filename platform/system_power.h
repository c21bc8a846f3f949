#ifndef VANTORIX_PLATFORM_SYSTEM_POWER_H_
#define VANTORIX_PLATFORM_SYSTEM_POWER_H_

#include "platform/status.h"

namespace vx {

// Shutdown request flags, bit for bit those that jobs store.
inline constexpr unsigned kShutdownLogOff = 0;
inline constexpr unsigned kShutdownHalt = 1;
inline constexpr unsigned kShutdownReboot = 2;
inline constexpr unsigned kShutdownForce = 4;
inline constexpr unsigned kShutdownPowerOff = 8;

// Asks logind to stop the machine or end the service account's logon: power-off
// (`systemctl poweroff`), reboot (`systemctl reboot`), halt (`systemctl halt`),
// else log off (`loginctl terminate-user UID`). The force flag does not wait for
// inhibitors (`--check-inhibitors=no`). $VX_SYSTEMCTL and $VX_LOGINCTL stand in
// for the commands. Succeeds when the request was accepted.
Status RequestShutdown(unsigned flags);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SYSTEM_POWER_H_
