#ifndef VANTORIX_CONSOLE_SERVE_OPTIONS_H_
#define VANTORIX_CONSOLE_SERVE_OPTIONS_H_

#include <string>
#include <vector>

namespace vx {

inline constexpr char kDefaultListen[] = "127.0.0.1:8470";

// What `vxctl console serve` is told.
struct ServeOptions {
  // "ADDR:PORT", "[IPv6]:PORT"; port 0 takes any free port.
  std::string listen = kDefaultListen;
  std::string tls_cert;
  std::string tls_key;
  bool insecure_http = false;
  // Names (or addresses) besides the listen address that the console is
  // reached by; a request whose Host names anything else is refused.
  std::vector<std::string> host_names;
};

// Splits "ADDR:PORT" or "[ADDR]:PORT"; false for anything else.
bool ParseListen(const std::string& text, std::string* host, int* port);

// Whether `host` is this machine only: localhost, ::1 or 127.x.x.x.
bool IsLoopback(const std::string& host);

// Empty when the options may be served, else why not: an address beyond this
// machine needs TLS or --insecure-http, and TLS needs both files.
std::string CheckServeOptions(const ServeOptions& options);

}  // namespace vx

#endif  // VANTORIX_CONSOLE_SERVE_OPTIONS_H_
