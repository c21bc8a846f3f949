/*
 * Splits a server text into host and port, telling the forms apart by a leading bracket and the
 * number of colons.
 */
#include "vxwnt/server_address.h"

namespace vxwnt {
namespace {

std::optional<int> Port(const std::string& text) {
  // Five digits at most keep the sum below 100000, so it cannot overflow; 65536 gets through here
  // and fails the range check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

}  // namespace

std::optional<ServerAddress> ParseServerAddress(const std::string& text) {
  ServerAddress address;
  std::string rest;
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) return std::nullopt;
    address.host = text.substr(1, close - 1);
    // For "[::1]:2200" close is 4, the host "::1" and rest ":2200".
    rest = text.substr(close + 1);
    if (!rest.empty() && rest[0] != ':') return std::nullopt;
  } else if (size_t colon = text.find(':');
             colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    address.host = text.substr(0, colon);
    rest = text.substr(colon);
  } else {
    address.host = text;
  }
  if (address.host.empty()) return std::nullopt;
  // A non-empty rest starts with a colon here; "db1:" leaves an empty port, which Port refuses.
  if (!rest.empty()) {
    std::optional<int> port = Port(rest.substr(1));
    if (!port) return std::nullopt;
    address.port = *port;
  }
  return address;
}

}  // namespace vxwnt
