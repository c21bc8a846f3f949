#ifndef VANTORIX_CONSOLE_SERVE_COMMAND_H_
#define VANTORIX_CONSOLE_SERVE_COMMAND_H_

#include <iosfwd>
#include <string>

#include "console/serve_options.h"

namespace vx {

// `vxctl console serve`: the web console and /metrics on the home until the process is
// stopped. Refuses to start before a password is set. Returns a CtlExit code.
int ServeCommand(const std::string& home, const ServeOptions& options, std::ostream& out,
                 std::ostream& err);

// `vxctl console set-password`: reads the password from standard input (no echo
// on a terminal) and keeps its hash. Returns a CtlExit code.
int SetPasswordCommand(const std::string& home, std::ostream& out, std::ostream& err);

}  // namespace vx

#endif  // VANTORIX_CONSOLE_SERVE_COMMAND_H_
