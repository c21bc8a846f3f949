#ifndef VANTORIX_VXWNT_SERVER_ADDRESS_H_
#define VANTORIX_VXWNT_SERVER_ADDRESS_H_

#include <optional>
#include <string>

namespace vxwnt {

inline constexpr int kDefaultSshPort = 22;

struct ServerAddress {
  std::string host;
  int port = kDefaultSshPort;
};

// The REXEC server "host", "host:port", "[v6 address]" or "[v6 address]:port"
// (a bare IPv6 address has no port); nullopt for an empty host or a port that
// is not 1-65535.
std::optional<ServerAddress> ParseServerAddress(const std::string& text);

}  // namespace vxwnt

#endif  // VANTORIX_VXWNT_SERVER_ADDRESS_H_
