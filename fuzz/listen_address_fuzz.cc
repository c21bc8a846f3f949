// libFuzzer target: `vxctl serve --listen`. A parsed address has a host that
// is part of the text and a port within 0-65535; loopback is only ever said of
// a parsed host, and a host beyond loopback is never served in clear text
// unless asked.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/serve_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string host;
  int port = -1;
  if (!vx::ParseListen(text, &host, &port)) return 0;
  if (host.empty() || text.find(host) == std::string::npos || port < 0 || port > 65535) {
    std::abort();
  }
  vx::ServeOptions options;
  options.listen = text;
  std::string why = vx::CheckServeOptions(options);
  if (why.empty() != vx::IsLoopback(host)) std::abort();
  return 0;
}
