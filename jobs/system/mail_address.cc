/*
 * Splits a job's "address|display name" text, tests the address part and renders both parts for a
 * header. ParseMailAddress itself refuses nothing.
 */
#include "jobs/system/mail_address.h"

#include <algorithm>

#include "platform/outside_text.h"

namespace vx {

MailAddress ParseMailAddress(const std::string& text) {
  size_t bar = text.find('|');
  if (bar == std::string::npos) return {text, ""};
  return {text.substr(0, bar), text.substr(bar + 1)};
}

bool IsOneMailAddress(std::string_view address) {
  if (address.empty() || LooksLikeOption(address)) return false;
  for (char c : address) {
    // Plain char may be signed; UTF-8 bytes from 0x80 up would then be negative and count as
    // control characters.
    auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7f ||
        std::string_view("<>,;()\"\\").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::string HeaderAddress(const MailAddress& address) {
  std::string angle = "<" + OneLine(address.address) + ">";
  if (address.display_name.empty()) return angle;
  std::string quoted = "\"";
  // Line breaks are blanked first, then quotes and backslashes are escaped, so that a name cannot
  // end its quoted string early.
  for (char c : OneLine(address.display_name)) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\" " + angle;
}

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace vx
