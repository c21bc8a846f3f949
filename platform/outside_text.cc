/*
 * Tests and rewrites text byte by byte, holding no state.
 */
#include "platform/outside_text.h"

namespace vx {

bool HoldsLineBreakOrNul(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set; without it the literal would end there.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool LooksLikeOption(std::string_view text) { return text.starts_with('-'); }

std::string OnOneLine(std::string_view text) {
  std::string line;
  // Each escaped character adds one byte beyond this.
  line.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\r':
        line += "\\r";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\0':
        line += "\\0";
        break;
      default:
        line += c;
    }
  }
  return line;
}

}  // namespace vx
