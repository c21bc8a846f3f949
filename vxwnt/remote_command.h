#ifndef VANTORIX_VXWNT_REMOTE_COMMAND_H_
#define VANTORIX_VXWNT_REMOTE_COMMAND_H_

#include <string>

#include "vxwnt/run_log.h"

namespace vxwnt {

// One REXEC run: the command on `server` ("host" or "host:port", port 22 by
// default) as `user`, over SSH with password authentication.
struct RemoteCommand {
  std::string server;
  std::string user;
  std::string password;
  std::string command;
};

// Runs the command and writes its output (standard output and standard error,
// as they arrive) to `log`. The server's host key must be in the running
// account's known_hosts ($HOME/.ssh/known_hosts, else the passwd entry's home,
// and the system's /etc/ssh/ssh_known_hosts); an unknown or changed key is
// refused before the password is sent. No ssh_config file is read: only the job
// decides where and how to connect. True when the command ran and exited with
// status 0.
bool RunRemoteCommand(const RemoteCommand& request, RunLog& log);

}  // namespace vxwnt

#endif  // VANTORIX_VXWNT_REMOTE_COMMAND_H_
