/*
 * Runs a child whose standard input is one end of a socket pair: the parent spawns it, sends the
 * input through the other end, closes that end and waits for the exit.
 */
#include "platform/run_with_input.h"

#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/run_command.h"

namespace vx {

InputRunResult RunWithInput(const std::vector<std::string>& argv, const std::string& input) {
  InputRunResult result;
  if (argv.empty()) {
    result.error_code = ENOENT;
    return result;
  }
  // A socket rather than a pipe: send() with MSG_NOSIGNAL cannot raise SIGPIPE.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    result.error_code = errno;
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  int spawn_error = 0;
  pid_t pid = StartCommand(argv, &actions, &spawn_error);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy closed, send() fails once the child has exited; otherwise it could
  // block forever on a full buffer.
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    result.error_code = spawn_error;
    return result;
  }
  result.started = true;
  for (size_t done = 0; done < input.size();) {
    ssize_t n = send(ends[0], input.data() + done, input.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Must come before the wait: a child that reads to the end of its input, such as cat, would not
  // exit otherwise.
  close(ends[0]);
  result.exit_code = WaitForCommand(pid);
  return result;
}

}  // namespace vx
