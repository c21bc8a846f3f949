#ifndef VANTORIX_PLATFORM_ROFF_TEXT_H_
#define VANTORIX_PLATFORM_ROFF_TEXT_H_

#include <string>
#include <string_view>

namespace vx {

// Text set into a man page (roff) so that it prints as written: a backslash
// becomes \e, every "-" the ASCII minus \- (options and paths copy and paste
// as typed), and a line that begins with "." or "'" is guarded by \& so it is
// not read as a request.
std::string RoffEscape(std::string_view text);

// The start of a man page: the .TH line and the NAME section, "name \- summary".
// `section` is the manual section ("1", "5", "8"); `version` goes into the
// footer as "Vantorix <version>".
std::string ManPageHead(std::string_view name, std::string_view section, std::string_view version,
                        std::string_view summary);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_ROFF_TEXT_H_
