/*
 * Starts external programs found on PATH, waits for them and, if asked, collects what they print.
 * StartCommand yields a pid that has to go to WaitForCommand once, or the ended child stays a
 * zombie; RunCommand and RunCommandForOutput do both steps and return the exit status, or -1 on
 * failure.
 */
#include "platform/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace vx {

pid_t StartCommand(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions,
                   int* error) {
  if (argv.empty()) {
    if (error != nullptr) *error = ENOENT;
    return -1;
  }
  std::vector<char*> args;
  // The pointers borrow from argv, which must stay unchanged until the spawn returns.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // The service keeps SIGTERM and SIGINT blocked; the command must not inherit that.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, args[0], actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawnp returns its error number instead of setting errno.
  if (spawned != 0 && error != nullptr) *error = spawned;
  return spawned == 0 ? pid : -1;
}

// An exit with 3 gives 3, while an end by a signal gives -1. A wait interrupted by a signal is
// taken up again.
int WaitForCommand(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunCommand(const std::vector<std::string>& argv) {
  pid_t pid = StartCommand(argv, nullptr);
  return pid < 0 ? -1 : WaitForCommand(pid);
}

// Text is appended to `output` and `errors`, not put in place of what they hold. With null
// `errors` the program keeps the caller's standard error.
int RunCommandForOutput(const std::vector<std::string>& argv, std::string* output,
                        std::string* errors) {
  int out_pipe[2];
  int err_pipe[2] = {-1, -1};
  // Close-on-exec keeps the original pipe ends out of the program; the copies made by dup2 lack
  // the flag and stay open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return -1;
  if (errors != nullptr && pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  if (errors != nullptr) posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  pid_t pid = StartCommand(argv, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // As long as a write end is open here, read never reports the end and the loop below would not
  // finish.
  close(out_pipe[1]);
  if (errors != nullptr) close(err_pipe[1]);
  // Both pipes are drained together, so a program that fills one while we
  // wait on the other cannot stall.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {output, errors};
  int open_count = errors != nullptr ? 2 : 1;
  while (pid >= 0 && open_count > 0) {
    if (poll(fds, errors != nullptr ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // An unused or closed slot has fd -1. Any event leads to a read, a hang-up included, so
      // remaining data is taken before read returns 0.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  // Closes what a failed start or poll left open, before the wait, so the program cannot block on
  // a full pipe nobody reads.
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  return pid < 0 ? -1 : WaitForCommand(pid);
}

// "my-tool" is looked up as VX_MY_TOOL; a variable that is set but empty counts as not set.
std::string ExternalCommand(const std::string& name) {
  std::string variable = "VX_";
  for (char c : name) {
    variable += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const char* value = std::getenv(variable.c_str());
  return value != nullptr && *value != '\0' ? value : name;
}

}  // namespace vx
