/*
 * Parses the Cookie, Host and Origin headers and decides whether a request fits the console. The
 * functions keep no state and work on the header text alone, without resolving names.
 * IsAllowedHost relies on HostOfHeader, whose empty result for malformed text means refusal.
 */
#include "console/request_checks.h"

#include "platform/ascii.h"

namespace vx {

std::string CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    size_t first = pair.find_first_not_of(' ');
    pair = first == std::string_view::npos ? "" : pair.substr(first);
    // The longer size makes the index of '=' valid, and the '=' right after the name keeps
    // "vxsessionx=bad" from matching "vxsession". The first match wins.
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name &&
        pair[name.size()] == '=') {
      return std::string(pair.substr(name.size() + 1));
    }
    header = end == std::string_view::npos ? "" : header.substr(end + 1);
  }
  return "";
}

std::string HostOfHeader(std::string_view header) {
  std::string_view host = header;
  std::string_view port;
  if (!header.empty() && header.front() == '[') {
    size_t close = header.find(']');
    if (close == std::string_view::npos) return "";
    host = header.substr(1, close - 1);
    std::string_view rest = header.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return "";
    port = rest.empty() ? "" : rest.substr(1);
  } else if (size_t colon = header.find(':'); colon != std::string_view::npos) {
    host = header.substr(0, colon);
    port = header.substr(colon + 1);
    // A second colon means an IPv6 address without brackets, such as "::1", where host and port
    // cannot be told apart.
    if (port.find(':') != std::string_view::npos) return "";
  }
  // An empty port passes, so "name:" gives "name".
  for (char c : port) {
    if (c < '0' || c > '9') return "";
  }
  return std::string(host);
}

bool IsAllowedHost(std::string_view header, const std::vector<std::string>& names) {
  std::string host = HostOfHeader(header);
  if (host.empty()) return false;
  for (const std::string& name : names) {
    if (EqualsIgnoreAsciiCase(host, name)) return true;
  }
  return false;
}

bool IsSameOrigin(std::string_view origin, std::string_view host, bool tls) {
  if (origin.empty()) return true;
  std::string_view scheme = tls ? "https://" : "http://";
  return origin.size() == scheme.size() + host.size() &&
         EqualsIgnoreAsciiCase(origin.substr(0, scheme.size()), scheme) &&
         EqualsIgnoreAsciiCase(origin.substr(scheme.size()), host);
}

}  // namespace vx
