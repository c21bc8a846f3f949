#ifndef VANTORIX_PLATFORM_ASCII_H_
#define VANTORIX_PLATFORM_ASCII_H_

#include <string>
#include <string_view>

namespace vx {

// Store names (keys, sections, values) compare without regard to ASCII case, as the
// registry and profile files do; bytes above 0x7F compare exactly.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_ASCII_H_
