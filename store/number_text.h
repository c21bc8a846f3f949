#ifndef VANTORIX_STORE_NUMBER_TEXT_H_
#define VANTORIX_STORE_NUMBER_TEXT_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace vx {

// The stored decimal form of a 32-bit integer: optional leading blanks, an
// optional sign, digits, nothing after them. "12ab", "", "true" and values
// outside the 32-bit range are not numbers.
std::optional<int32_t> ParseInt32(std::string_view text);

}  // namespace vx

#endif  // VANTORIX_STORE_NUMBER_TEXT_H_
