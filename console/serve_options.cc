/*
 * Parses the listen address and decides whether the serve options may be used. CheckServeOptions
 * relies on ParseListen to split the address and on IsLoopback to tell whether clear text would
 * leave the machine.
 */
#include "console/serve_options.h"

#include "store/number_text.h"

namespace vx {

bool ParseListen(const std::string& text, std::string* host, int* port) {
  // The last colon separates the port, so "[::1]:9000" splits into "[::1]" and "9000". On false,
  // *host may already have been changed.
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  *host = text.substr(0, colon);
  if (host->front() == '[') {
    if (host->size() < 3 || host->back() != ']') return false;
    *host = host->substr(1, host->size() - 2);
  } else if (host->find(':') != std::string::npos) {
    // An IPv6 address needs brackets: "::1:8470" would leave "::1" as the host, with no way to
    // tell whether 8470 was meant as a port.
    return false;
  }
  std::optional<int32_t> number = ParseInt32(text.substr(colon + 1));
  if (!number || *number < 0 || *number > 65535) return false;
  *port = *number;
  return true;
}

bool IsLoopback(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  // The prefix alone isn't enough: "127.example.com" has it too, and is turned down at its first
  // letter.
  if (host.rfind("127.", 0) != 0) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

std::string CheckServeOptions(const ServeOptions& options) {
  std::string host;
  int port = 0;
  if (!ParseListen(options.listen, &host, &port)) {
    return "--listen takes ADDR:PORT, not '" + options.listen + "'";
  }
  bool tls = !options.tls_cert.empty() || !options.tls_key.empty();
  if (tls && (options.tls_cert.empty() || options.tls_key.empty())) {
    return "TLS needs both --tls-cert and --tls-key";
  }
  // A loopback address may use plain HTTP; any other needs TLS or the explicit --insecure-http.
  if (!IsLoopback(host) && !tls && !options.insecure_http) {
    return "listening on " + host +
           " would send the password and the session over the network in clear text: give "
           "--tls-cert and --tls-key, or --insecure-http";
  }
  return "";
}

}  // namespace vx
