/*
 * Looks a port up with getservbyname_r, which keeps its data in the caller's buffer, and converts
 * it from network to host byte order.
 */
#include "platform/service_port.h"

#include <netdb.h>
#include <netinet/in.h>

namespace vx {

std::optional<int> ServicePort(const std::string& service, const std::string& protocol) {
  servent entry{};
  servent* found = nullptr;
  char buffer[1024];
  // A missing entry can come back as success with a null `found`, so both are tested.
  if (getservbyname_r(service.c_str(), protocol.c_str(), &entry, buffer, sizeof buffer, &found) !=
          0 ||
      found == nullptr) {
    return std::nullopt;
  }
  return ntohs(static_cast<uint16_t>(found->s_port));
}

}  // namespace vx
