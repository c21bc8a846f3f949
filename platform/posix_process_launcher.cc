#include "platform/posix_process_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace vx {
namespace {

// Exit codes of programs ended by a signal, as shells report them.
constexpr uint32_t kSignalExitBase = 128;

// posix_spawn's attributes and file actions, destroyed on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  posix_spawnattr_t* attr() { return &attr_; }
  posix_spawn_file_actions_t* actions() { return &actions_; }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

std::string Describe(const ProcessStart& request) {
  std::string text = "\"" + request.argv[0] + "\"";
  if (!request.working_directory.empty()) text += " in \"" + request.working_directory + "\"";
  return text;
}

// glibc 2.36 declares its pidfd wrappers without C linkage; the system calls
// themselves are plain.
int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0u)); }

int PidfdKill(int pidfd) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0u));
}

int WaitId(int pidfd, siginfo_t* info) {
  info->si_pid = 0;
  int rc;
  do {
    rc = waitid(P_PIDFD, static_cast<id_t>(pidfd), info, WEXITED | WNOHANG);
  } while (rc < 0 && errno == EINTR);
  return rc;
}

// The service's environment with `added` ("NAME=value") in place of its own
// entries of those names, null-terminated for posix_spawn.
std::vector<char*> Environment(const std::vector<std::string>& added) {
  std::vector<char*> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view name(*entry, std::strcspn(*entry, "="));
    bool replaced = false;
    for (const std::string& own : added) {
      replaced = replaced || (own.size() > name.size() && own.compare(0, name.size(), name) == 0 &&
                              own[name.size()] == '=');
    }
    if (!replaced) env.push_back(*entry);
  }
  for (const std::string& own : added) env.push_back(const_cast<char*>(own.c_str()));
  env.push_back(nullptr);
  return env;
}

}  // namespace

PosixProcessLauncher::~PosixProcessLauncher() {
  ReapDetached();
  for (auto& [handle, child] : children_) close(child.pidfd);
  for (Child& child : detached_) close(child.pidfd);
}

bool PosixProcessLauncher::Spawn(const ProcessStart& request, StartResult* result, int* pidfd) {
  auto fail = [&](int code, const std::string& text) {
    result->started = false;
    result->error_code = code;
    result->error_text = text;
    return false;
  };
  if (request.argv.empty() || request.argv[0].empty()) return fail(EINVAL, "no program given");

  SpawnSetup setup;
  // The service blocks SIGTERM and SIGINT and may ignore others; a program
  // must start as if from a fresh shell.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (request.new_process_group) flags |= POSIX_SPAWN_SETPGROUP;
  posix_spawnattr_setsigmask(setup.attr(), &none);
  posix_spawnattr_setsigdefault(setup.attr(), &all);
  posix_spawnattr_setpgroup(setup.attr(), 0);
  posix_spawnattr_setflags(setup.attr(), flags);

  // A job must never read the service's terminal: in a process group of its
  // own it would be stopped for that and hang.
  posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Opened here rather than by the child, so that a file that cannot be
  // opened is a failed start with its reason. Appending keeps the two streams
  // whole and lets the service cut the file's front while the program writes.
  int output_fd = -1;
  if (!request.output_file.empty()) {
    output_fd = open(request.output_file.c_str(),
                     O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (output_fd < 0) {
      int code = errno;
      return fail(code, "output file \"" + request.output_file + "\": " + std::strerror(code));
    }
    posix_spawn_file_actions_adddup2(setup.actions(), output_fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(setup.actions(), output_fd, STDERR_FILENO);
  }
  int dir_fd = -1;
  if (!request.working_directory.empty()) {
    dir_fd = open(request.working_directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
      int code = errno;
      if (output_fd >= 0) close(output_fd);
      return fail(
          code, "working directory \"" + request.working_directory + "\": " + std::strerror(code));
    }
    posix_spawn_file_actions_addfchdir_np(setup.actions(), dir_fd);
  }
  // Whatever another part of the service opened without O_CLOEXEC stays here.
  posix_spawn_file_actions_addclosefrom_np(setup.actions(), STDERR_FILENO + 1);

  std::vector<char*> args;
  for (const std::string& arg : request.argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env = Environment(request.environment);
  pid_t pid = 0;
  int rc = request.search_path
               ? posix_spawnp(&pid, args[0], setup.actions(), setup.attr(), args.data(), env.data())
               : posix_spawn(&pid, args[0], setup.actions(), setup.attr(), args.data(), env.data());
  if (dir_fd >= 0) close(dir_fd);
  if (output_fd >= 0) close(output_fd);
  if (rc != 0) return fail(rc, "cannot start " + Describe(request) + ": " + std::strerror(rc));

  *pidfd = PidfdOpen(pid);
  if (*pidfd < 0) {
    // Without a pidfd the program could not be watched safely: undo the start.
    int code = errno;
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return fail(code, "cannot watch " + Describe(request) + ": " + std::strerror(code));
  }
  result->started = true;
  result->pid = pid;
  result->error_code = 0;
  result->error_text.clear();
  return true;
}

StartResult PosixProcessLauncher::Start(const ProcessStart& request) {
  ReapDetached();
  StartResult result;
  int pidfd = -1;
  if (!Spawn(request, &result, &pidfd)) return result;
  // Handles are never reused; 0 stays "no process" after the counter wraps.
  while (next_handle_ == 0 || children_.count(next_handle_) != 0) ++next_handle_;
  result.handle = next_handle_++;
  children_[result.handle] = Child{.pidfd = pidfd, .pid = result.pid};
  return result;
}

StartResult PosixProcessLauncher::StartDetached(const ProcessStart& request) {
  ReapDetached();
  StartResult result;
  int pidfd = -1;
  if (!Spawn(request, &result, &pidfd)) return result;
  detached_.push_back(Child{.pidfd = pidfd, .pid = result.pid});
  return result;
}

void PosixProcessLauncher::Poll(Child* child) {
  if (child->fate != Fate::kRunning) return;
  siginfo_t info;
  if (WaitId(child->pidfd, &info) < 0) {
    // Collected by someone else: the exit code is gone.
    child->fate = Fate::kLost;
    return;
  }
  if (info.si_pid == 0) return;
  child->fate = Fate::kEnded;
  if (child->terminated) {
    child->exit_code = child->terminate_code;
  } else if (info.si_code == CLD_EXITED) {
    child->exit_code = static_cast<uint32_t>(info.si_status);
  } else {
    child->exit_code = kSignalExitBase + static_cast<uint32_t>(info.si_status);
  }
}

ProcessStatus PosixProcessLauncher::QueryExit(ProcessHandle handle) {
  ReapDetached();
  auto it = children_.find(handle);
  if (it == children_.end()) return ProcessStatus{};
  Child& child = it->second;
  Poll(&child);
  switch (child.fate) {
    case Fate::kRunning:
      return ProcessStatus{.queried = true, .still_active = true};
    case Fate::kEnded:
      return ProcessStatus{.queried = true, .exit_code = child.exit_code};
    case Fate::kLost:
      break;
  }
  return ProcessStatus{};
}

bool PosixProcessLauncher::Terminate(ProcessHandle handle, uint32_t exit_code) {
  ReapDetached();
  auto it = children_.find(handle);
  if (it == children_.end()) return false;
  Child& child = it->second;
  Poll(&child);
  if (child.fate != Fate::kRunning) return false;
  if (PidfdKill(child.pidfd) != 0) return false;
  child.terminated = true;
  child.terminate_code = exit_code;
  return true;
}

void PosixProcessLauncher::Release(ProcessHandle handle) {
  auto it = children_.find(handle);
  if (it == children_.end()) return;
  Child child = it->second;
  children_.erase(it);
  Poll(&child);
  if (child.fate == Fate::kRunning) {
    detached_.push_back(child);
  } else {
    close(child.pidfd);
  }
  ReapDetached();
}

void PosixProcessLauncher::ReapDetached() {
  for (size_t i = 0; i < detached_.size();) {
    Poll(&detached_[i]);
    if (detached_[i].fate == Fate::kRunning) {
      ++i;
      continue;
    }
    close(detached_[i].pidfd);
    detached_[i] = detached_.back();
    detached_.pop_back();
  }
}

}  // namespace vx
