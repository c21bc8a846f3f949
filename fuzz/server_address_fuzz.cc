// libFuzzer target: the REXEC server text of a job. A parsed address has a host
// that is part of the text and a port within 1-65535.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "vxwnt/server_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<vxwnt::ServerAddress> address = vxwnt::ParseServerAddress(text);
  if (address && (address->host.empty() || text.find(address->host) == std::string::npos ||
                  address->port < 1 || address->port > 65535)) {
    std::abort();
  }
  return 0;
}
