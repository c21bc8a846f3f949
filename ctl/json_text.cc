/*
 * Escapes text for JSON one byte at a time; bytes from 0x80 up are copied as they are, so UTF-8
 * stays intact.
 */
#include "ctl/json_text.h"

#include <cstdio>

namespace vx {

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace vx
