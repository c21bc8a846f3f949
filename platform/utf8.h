#ifndef VANTORIX_PLATFORM_UTF8_H_
#define VANTORIX_PLATFORM_UTF8_H_

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Appends the UTF-8 form of the code point `c` (at most U+10FFFF).
void AppendUtf8(char32_t c, std::string* out);

// Decodes the UTF-8 sequence at *pos and advances past it. An invalid sequence
// (overlong, surrogate, beyond U+10FFFF, cut short) yields nullopt and advances
// one byte, so a caller can resynchronise.
std::optional<char32_t> NextUtf8(std::string_view text, size_t* pos);

// Offset of the first byte that is not valid UTF-8, or npos.
size_t FindInvalidUtf8(std::string_view text);

bool IsValidUtf8(std::string_view text);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_UTF8_H_
