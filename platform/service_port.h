#ifndef VANTORIX_PLATFORM_SERVICE_PORT_H_
#define VANTORIX_PLATFORM_SERVICE_PORT_H_

#include <optional>
#include <string>

namespace vx {

// The port that the system's services database gives for a service over a
// protocol ("smtp", "tcp"); nullopt when it has no entry.
std::optional<int> ServicePort(const std::string& service, const std::string& protocol);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SERVICE_PORT_H_
