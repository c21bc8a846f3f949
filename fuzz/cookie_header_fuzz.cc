// libFuzzer target: the console's reading of request headers. The first line
// of the input is the cookie name, the rest a Cookie, Host or Origin header. A
// cookie value found is part of the header; a host allowed is one of the names.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/request_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t line = input.find('\n');
  std::string_view name = input.substr(0, line);
  std::string_view header = line == std::string_view::npos ? "" : input.substr(line + 1);
  std::string value = vx::CookieValue(header, name);
  if (!value.empty() && header.find(value) == std::string_view::npos) std::abort();
  std::string host = vx::HostOfHeader(header);
  if (host.size() > header.size()) std::abort();
  std::vector<std::string> names = {"127.0.0.1", "::1", std::string(name)};
  if (vx::IsAllowedHost(header, names) && host.empty()) std::abort();
  if (vx::IsSameOrigin(name, header, false) && !name.empty() && name.size() != header.size() + 7) {
    std::abort();
  }
  return 0;
}
