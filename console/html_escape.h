#ifndef VANTORIX_CONSOLE_HTML_ESCAPE_H_
#define VANTORIX_CONSOLE_HTML_ESCAPE_H_

#include <string>
#include <string_view>

namespace vx {

// `text` as HTML text or a quoted attribute value: & < > " ' become entities.
std::string HtmlEscape(std::string_view text);

}  // namespace vx

#endif  // VANTORIX_CONSOLE_HTML_ESCAPE_H_
