#ifndef VANTORIX_PLATFORM_OUTSIDE_TEXT_H_
#define VANTORIX_PLATFORM_OUTSIDE_TEXT_H_

#include <string>
#include <string_view>

namespace vx {

// Checks on text taken from the store before it leaves the service: into a protocol command
// (FTP, SMTP), a mail header, a line of a file another program reads, a log line, or the
// argument list of an outside command. Every part that sends such text asks these, so that the
// rule is the same everywhere.

// True when `text` holds a CR, LF or NUL: in a line-based protocol, header or file, what follows
// would be read as a line of its own (a command, a header, an option) of the text's choosing.
bool HoldsLineBreakOrNul(std::string_view text);

// True when `text` would be read as an option, not an operand, by a command that parses
// options: it begins with "-". Where the command takes "--", that goes before the operands
// instead; where it does not, such an operand is refused.
bool LooksLikeOption(std::string_view text);

// `text` for one line of a log: CR, LF and NUL written as the two characters "\r", "\n" and
// "\0", so that no text a line quotes can end it or forge a line of its own.
std::string OnOneLine(std::string_view text);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_OUTSIDE_TEXT_H_
