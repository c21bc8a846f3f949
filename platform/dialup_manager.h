#ifndef VANTORIX_PLATFORM_DIALUP_MANAGER_H_
#define VANTORIX_PLATFORM_DIALUP_MANAGER_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"

namespace vx {

// Dial-up links (connection profiles of NetworkManager: mobile broadband,
// PPPoE, VPN) through `nmcli` ($VX_NMCLI stands in for it).

// Whether nmcli can be run at all: the dial-up library of the job.
bool DialupAvailable();

// The names of the active connections; nullopt when they cannot be listed.
std::optional<std::vector<std::string>> ActiveDialupConnections();

// Brings the connection `name` up and waits until it is up or has failed. A
// non-empty `password` is handed over in a file of mode 0600 in `scratch_dir`
// that is removed afterwards. A failure carries nmcli's message and exit code
// (-1 when nmcli was not asked).
Status DialConnection(const std::string& name, const std::string& password,
                      const std::string& scratch_dir);

// Takes the connection down.
Status HangUpConnection(const std::string& name);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_DIALUP_MANAGER_H_
