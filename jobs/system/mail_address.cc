#include "jobs/system/mail_address.h"

#include <algorithm>

namespace vx {

MailAddress ParseMailAddress(const std::string& text) {
  size_t bar = text.find('|');
  if (bar == std::string::npos) return {text, ""};
  return {text.substr(0, bar), text.substr(bar + 1)};
}

std::string HeaderAddress(const MailAddress& address) {
  std::string angle = "<" + OneLine(address.address) + ">";
  if (address.display_name.empty()) return angle;
  std::string quoted = "\"";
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
