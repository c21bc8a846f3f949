/*
 * Runs a shell command under another account's identity and reports how it ended. RunAsAccount
 * checks for root, looks up the account and checks the password before it forks; the parent then
 * waits while the child, in BecomeAndRun, sheds the service's state and execs the shell. The
 * argument and environment arrays are built before the fork because the child may not allocate
 * memory. A refusal or failure is logged and returned as false.
 */
#include "vxwnt/run_as.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "vxwnt/password_check.h"

namespace vxwnt {
namespace {

constexpr char kPath[] = "/usr/local/bin:/usr/bin:/bin";

struct Account {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string home;
  std::vector<gid_t> groups;
};

bool FindAccount(const std::string& user, Account* account) {
  // The reentrant form: two runs of the library may overlap.
  struct passwd record;
  struct passwd* entry = nullptr;
  std::vector<char> buffer(16384);
  if (getpwnam_r(user.c_str(), &record, buffer.data(), buffer.size(), &entry) != 0 ||
      entry == nullptr) {
    return false;
  }
  account->name = entry->pw_name;
  account->uid = entry->pw_uid;
  account->gid = entry->pw_gid;
  account->home = entry->pw_dir;
  int count = 32;
  // getgrouplist returns -1 when the array is too small and, with glibc, raises count to the
  // number needed: 40 groups take a second pass with room for 40. Doubling covers a count that was
  // not raised, so the next pass always has more room.
  for (;;) {
    account->groups.resize(count);
    int asked = count;
    if (getgrouplist(account->name.c_str(), account->gid, account->groups.data(), &count) >= 0) {
      account->groups.resize(count);
      return true;
    }
    if (count <= asked) count = asked * 2;
  }
}

// In the child between fork and exec: only calls that are safe there.
[[noreturn]] void BecomeAndRun(const Account& account, const char* const* argv,
                               const char* const* env) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Exec resets caught signals but keeps ignored ones ignored, so each is set to its default here.
  // The calls for SIGKILL and SIGSTOP fail, which changes nothing.
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
  }
  int input = open("/dev/null", O_RDONLY);
  if (input < 0 || dup2(input, STDIN_FILENO) < 0) _exit(126);
  // Also closes the extra /dev/null descriptor, now that dup2 has made it standard input.
  close_range(STDERR_FILENO + 1, ~0U, 0);
  // The user id goes last: once root is given up, the groups can no longer be set.
  if (setgroups(account.groups.size(), account.groups.data()) != 0 || setgid(account.gid) != 0 ||
      setuid(account.uid) != 0) {
    _exit(126);
  }
  // Comes after setuid, so the home must be reachable with the account's own rights.
  if (chdir(account.home.c_str()) != 0 && chdir("/") != 0) _exit(126);
  execve("/bin/sh", const_cast<char* const*>(argv), const_cast<char* const*>(env));
  _exit(127);
}

}  // namespace

bool RunAsAccount(const std::string& user, const std::string& password, const std::string& command,
                  RunLog& log) {
  log.Line("SU " + user + ": " + command);
  if (geteuid() != 0) {
    log.Line("SU " + user +
             ": refused, only a service running as root can run commands as "
             "another account");
    return false;
  }
  Account account;
  if (!FindAccount(user, &account)) {
    log.Line("SU " + user + ": no such account");
    return false;
  }
  std::string error;
  if (!CheckPassword(user, password, &error)) {
    log.Line("SU " + user + ": password not accepted (" + error + "), nothing run");
    return false;
  }
  log.Debug("SU: password accepted for " + user);

  // Everything the child needs is made here: between fork and exec it may
  // only use what is safe after fork.
  std::vector<std::string> env_texts = {"HOME=" + account.home, "USER=" + account.name,
                                        "LOGNAME=" + account.name, "SHELL=/bin/sh",
                                        std::string("PATH=") + kPath};
  std::vector<const char*> env;
  // The pointers lead into env_texts, which must not change or go away before the fork.
  for (const std::string& text : env_texts) env.push_back(text.c_str());
  env.push_back(nullptr);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};

  pid_t pid = fork();
  if (pid < 0) {
    log.Line("SU " + user + ": cannot start the command: " + std::strerror(errno));
    return false;
  }
  if (pid == 0) BecomeAndRun(account, argv, env.data());
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      log.Line("SU " + user + ": lost the command: " + std::strerror(errno));
      return false;
    }
  }
  if (WIFSIGNALED(status)) {
    log.Line("SU " + user + ": the command ended by signal " + std::to_string(WTERMSIG(status)));
    return false;
  }
  // After "exit 3" the code is 3 and the result false. The child's own 126 (setup failed) and 127
  // (no shell) arrive here too.
  int code = WEXITSTATUS(status);
  log.Line("SU " + user + ": exit status " + std::to_string(code));
  return code == 0;
}

}  // namespace vxwnt
