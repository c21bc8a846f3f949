/*
 * Expands printf-like placeholders from a list of typed arguments and turns errno values into
 * text. FormatText scans from left to right and offers each placeholder to Convert, which appends
 * output only when the argument's type suits it. Otherwise the percent sign is copied and scanning
 * resumes right behind it, so the placeholder comes out as written.
 */
#include "installer/message_text.h"

#include <cstring>

namespace vx {
namespace {

// Digits come out lowest first, hence the insertion at the front; the do loop makes zero "0", not
// an empty string.
std::string Digits(uint64_t value, int base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  do {
    out.insert(out.begin(), digits[value % base]);
    value /= base;
  } while (value != 0);
  return out;
}

// Formats one conversion, or returns false when the argument does not suit it.
bool Convert(char conversion, const FormatArgument& argument, std::string* out) {
  if (conversion == 's') {
    if (!std::holds_alternative<std::string_view>(argument)) return false;
    *out += std::get<std::string_view>(argument);
    return true;
  }
  if (std::holds_alternative<std::string_view>(argument)) return false;
  const bool is_signed = std::holds_alternative<int64_t>(argument);
  const uint64_t raw =
      is_signed ? static_cast<uint64_t>(std::get<int64_t>(argument)) : std::get<uint64_t>(argument);
  switch (conversion) {
    case 'c':
      *out += static_cast<char>(raw);
      return true;
    case 'd':
    case 'i':
      // Negating the unsigned value also covers the smallest int64_t, whose magnitude does not fit
      // the signed type.
      if (is_signed && static_cast<int64_t>(raw) < 0) {
        *out += '-';
        *out += Digits(0 - raw, 10, false);
      } else {
        *out += Digits(raw, 10, false);
      }
      return true;
    case 'u':
      *out += Digits(raw, 10, false);
      return true;
    case 'x':
    case 'X':
      *out += Digits(raw, 16, conversion == 'X');
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string FormatText(std::string_view text, std::span<const FormatArgument> arguments) {
  std::string out;
  size_t next_argument = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c != '%') {
      out += c;
      ++pos;
      continue;
    }
    if (pos + 1 < text.size() && text[pos + 1] == '%') {
      out += '%';
      pos += 2;
      continue;
    }
    size_t end = pos + 1;
    if (end < text.size() && text[end] == 'l') ++end;
    // An argument is used up only on success, so "%d %s" with the single string "one" gives "%d
    // one".
    if (end < text.size() && next_argument < arguments.size() &&
        Convert(text[end], arguments[next_argument], &out)) {
      ++next_argument;
      pos = end + 1;
      continue;
    }
    out += c;
    ++pos;
  }
  return out;
}

std::string SystemErrorText(int code) {
  if (const char* text = strerrordesc_np(code); text != nullptr) return text;
  // Going through uint32_t keeps a negative code at eight hex digits: -1 becomes ffffffff.
  const FormatArgument argument = uint64_t{static_cast<uint32_t>(code)};
  return FormatText("Unknown error. Code = 0x%lx", {&argument, 1});
}

}  // namespace vx
