#ifndef VANTORIX_CONSOLE_COMMAND_REPLY_H_
#define VANTORIX_CONSOLE_COMMAND_REPLY_H_

#include <sstream>
#include <string>

#include "console/console_api.h"

namespace vx {

// How the outcome of a vxctl command becomes an answer of the API.

// {"error": text} with `status`.
ApiReply Error(int status, const std::string& text);
// A CtlExit code of a failed vxctl command as an HTTP status.
int HttpStatusOf(int code);
// A command's message without the program name it starts with for the terminal.
std::string Message(const std::ostringstream& stream);

}  // namespace vx

#endif  // VANTORIX_CONSOLE_COMMAND_REPLY_H_
