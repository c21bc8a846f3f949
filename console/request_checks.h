#ifndef VANTORIX_CONSOLE_REQUEST_CHECKS_H_
#define VANTORIX_CONSOLE_REQUEST_CHECKS_H_

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The value of the cookie `name` in a Cookie header ("a=1; b=2"), else "".
std::string CookieValue(std::string_view header, std::string_view name);

// The host part of a Host header: "name", "name:port", "[IPv6]:port" give
// "name" and "IPv6"; "" for a header that is none of these.
std::string HostOfHeader(std::string_view header);

// Whether a Host header names one of `names` (letter case ignored). A name
// that resolves to this machine is not enough (DNS rebinding): only the names
// the console was told answer.
bool IsAllowedHost(std::string_view header, const std::vector<std::string>& names);

// Whether an Origin header fits a request to `host` (its Host header) over
// TLS or not: absent (a client that is not a browser), or exactly the
// scheme and host of the request.
bool IsSameOrigin(std::string_view origin, std::string_view host, bool tls);

}  // namespace vx

#endif  // VANTORIX_CONSOLE_REQUEST_CHECKS_H_
