/*
 * Escapes plain text for roff and builds a man page's head from it; the section alone goes in
 * unescaped.
 */
#include "platform/roff_text.h"

#include "platform/ascii.h"

namespace vx {

std::string RoffEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool line_start = true;
  for (char c : text) {
    // The guard goes in front and the character itself still follows below, so ".b" becomes
    // "\&.b".
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    line_start = c == '\n';
  }
  return out;
}

std::string ManPageHead(std::string_view name, std::string_view section, std::string_view version,
                        std::string_view summary) {
  // Upper-casing comes before escaping, since afterwards it would turn the escape \e into \E.
  return ".TH " + RoffEscape(ToUpperAscii(name)) + " " + std::string(section) +
         " \"\" \"Vantorix " + RoffEscape(version) + "\" \"Vantorix Manual\"\n.SH NAME\n" +
         RoffEscape(name) + " \\- " + RoffEscape(summary) + "\n";
}

}  // namespace vx
