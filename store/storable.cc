/*
 * Decides whether a key path or value may be stored, returning the first fault found as text and
 * an empty string when there is none. NameFault does the shared character checks and counts UTF-16
 * units as it decodes, so the length limits are applied only to names that decoded fully.
 */
#include "store/storable.h"

#include <optional>

#include "platform/hive_database.h"
#include "platform/utf8.h"

namespace vx {
namespace {

// Why `name` cannot be a key or value name, or empty; counts its UTF-16 units into *units.
std::string NameFault(std::string_view name, const char* what, size_t* units) {
  *units = 0;
  for (size_t pos = 0; pos < name.size();) {
    std::optional<char32_t> c = NextUtf8(name, &pos);
    if (!c) return std::string(what) + " is not valid UTF-8";
    if (*c == U'\0') return std::string(what) + " holds a NUL byte";
    if (*c == U'\r' || *c == U'\n') return std::string(what) + " holds a line break";
    *units += *c >= 0x10000 ? 2 : 1;
  }
  return "";
}

}  // namespace

std::string KeyPathFault(std::string_view path) {
  std::vector<std::string> levels = SplitKeyLevels(path);
  if (levels.size() > kMaxKeyLevels) {
    return "key path is " + std::to_string(levels.size()) + " levels deep, more than " +
           std::to_string(kMaxKeyLevels);
  }
  for (const std::string& level : levels) {
    size_t units = 0;
    if (std::string fault = NameFault(level, "key name", &units); !fault.empty()) return fault;
    // A character at U+10000 or above counts twice, so 128 of them make 256 units and are refused.
    if (units > kMaxKeyNameChars) {
      return "key name is " + std::to_string(units) + " characters long, more than " +
             std::to_string(kMaxKeyNameChars);
    }
  }
  return "";
}

std::string ValueFault(const RegValue& value) {
  size_t units = 0;
  if (std::string fault = NameFault(value.name, "value name", &units); !fault.empty()) {
    return fault;
  }
  if (units > kMaxValueNameChars) {
    return "value name is " + std::to_string(units) + " characters long, more than " +
           std::to_string(kMaxValueNameChars);
  }
  if ((value.type == kRegSz || value.type == kRegExpandSz) && !value.data.empty()) {
    std::string_view text(value.data);
    // One ending NUL is allowed: "ab\0" passes, while "a\0b" and "ab\0\0" still hold a NUL after
    // the cut and are refused.
    if (text.back() == '\0') text.remove_suffix(1);
    if (text.find('\0') != std::string_view::npos) return "text value holds a NUL byte";
  }
  return "";
}

}  // namespace vx
