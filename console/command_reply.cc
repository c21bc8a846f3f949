/*
 * Turns a failed command's exit code and captured output into an HTTP status and message.
 */
#include "console/command_reply.h"

#include "ctl/reg_commands.h"

namespace vx {

ApiReply Error(int status, const std::string& text) { return ApiReply{status, {{"error", text}}}; }

int HttpStatusOf(int code) {
  switch (code) {
    case kExitNotFound:
      return 404;
    case kExitUsage:
      return 400;
    default:
      return 500;
  }
}

std::string Message(const std::ostringstream& stream) {
  std::string text = stream.str();
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The prefix is seven characters long; it is cut from each line that starts with it.
    if (line.rfind("vxctl: ", 0) == 0) line.erase(0, 7);
    out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

}  // namespace vx
