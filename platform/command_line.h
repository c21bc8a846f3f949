#ifndef VANTORIX_PLATFORM_COMMAND_LINE_H_
#define VANTORIX_PLATFORM_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Splits a command line into arguments the way a POSIX shell quotes words, and
// nothing more: single quotes keep everything literally; double quotes keep
// everything but \" \\ \$ \` and backslash-newline (line continuation); a
// backslash outside quotes takes the next character literally; blanks, tabs and
// newlines separate arguments. There is no expansion and no shell: "$HOME", "*",
// "~", ">" and ";" reach the program as they are written, as they would on a
// system that hands the whole text to the program. A trailing lone backslash is
// kept, as shells keep it.
//
// Returns false with `error` set when a quote is not closed; `args` is then
// left empty.
bool SplitCommandLine(std::string_view text, std::vector<std::string>* args, std::string* error);

// Quotes one argument so that SplitCommandLine() gives it back unchanged; plain
// words stay as they are.
std::string QuoteArgument(std::string_view arg);

// The arguments, each quoted as needed, separated by one blank.
std::string JoinCommandLine(const std::vector<std::string>& args);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_COMMAND_LINE_H_
