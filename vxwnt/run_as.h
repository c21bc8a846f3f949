#ifndef VANTORIX_VXWNT_RUN_AS_H_
#define VANTORIX_VXWNT_RUN_AS_H_

#include <string>

#include "vxwnt/run_log.h"

namespace vxwnt {

// Runs `command` through /bin/sh -c as the account `user` after PAM has
// accepted `password` for it, and waits for it. Only a service running as root
// can take on another account; otherwise nothing runs. The command gets the
// account's groups, its home as working directory (else "/"), a small fresh
// environment (HOME, USER, LOGNAME, SHELL, PATH), /dev/null as input and the
// service's standard output and error; nothing else of the service. A wrong
// password never runs anything. True when the command exited with status 0.
bool RunAsAccount(const std::string& user, const std::string& password, const std::string& command,
                  RunLog& log);

}  // namespace vxwnt

#endif  // VANTORIX_VXWNT_RUN_AS_H_
