#ifndef VANTORIX_PLATFORM_SERVICE_MANAGER_H_
#define VANTORIX_PLATFORM_SERVICE_MANAGER_H_

#include <string>

#include "platform/status.h"

namespace vx {

// Services of the init system (systemd), asked through `systemctl` ($VX_SYSTEMCTL
// stands in for it); another computer is reached with `systemctl -H computer`.
// An empty computer name is this machine.

// The unit name of the service known as `display_name`: a unit whose
// description is that text (letter case ignored), or a unit of that name with
// or without ".service". Empty when the computer cannot be asked or no service
// has that name.
std::string ServiceUnitName(const std::string& computer, const std::string& display_name);

// Whether the unit is active (running) on the computer; false when it cannot be
// asked.
bool ServiceIsRunning(const std::string& computer, const std::string& unit);

// Where a unit stands (`systemctl is-active`): running, stopped (inactive or
// failed), on its way (activating, deactivating, reloading), or unknown when
// it cannot be asked.
enum class ServiceState { kUnknown, kStopped, kPending, kRunning };
ServiceState QueryServiceState(const std::string& computer, const std::string& unit);

// Asks systemd to start (`start`) or stop the unit without waiting for it
// (`--no-block`); succeeds when the request was accepted.
Status RequestServiceChange(const std::string& computer, const std::string& unit, bool start);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SERVICE_MANAGER_H_
