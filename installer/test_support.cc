/*
 * Gives the installer tests their files, repeatable data and child processes. The two process
 * runners share a pattern: fork, enter the program through ExecChild, collect output with Drain
 * until the last writer is gone, then reap the child with WaitExitCode. Output must be drained
 * before waiting, since a child blocked on a full pipe or terminal would never exit. A child that
 * stays silent too long is killed and reported as hung.
 */
#include "installer/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace vx::testutil {
namespace {

// Guards against a hung child only; no test depends on it for timing.
constexpr int kHangGuardMs = 120000;

// Builds the null-terminated array that the exec calls expect. The pointers refer to the strings'
// own buffers, so the vector passed in must outlive the result and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// Runs in the child between fork and exec.
[[noreturn]] void ExecChild(const ProcessSpec& spec) {
  // Exit code 126 stands for a failed preparation and 127 for a failed exec, as in a shell, so the
  // parent can tell them apart from most results of the program itself.
  if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) _exit(126);
  if (spec.file_size_limit != RLIM_INFINITY) {
    const struct rlimit limit = {spec.file_size_limit, spec.file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
    // An ignored signal stays ignored across execve, so the setting reaches the program under
    // test.
    signal(SIGXFSZ, SIG_IGN);  // so writes fail with EFBIG instead
  }
  std::vector<std::string> argv = spec.argv;
  // The environment is built from nothing, so the variables of the test run do not leak in. execve
  // does not search PATH, so argv[0] must be a path.
  std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
  env.insert(env.end(), spec.env.begin(), spec.env.end());
  execve(argv[0].c_str(), Pointers(argv).data(), Pointers(env).data());
  _exit(127);
}

int WaitExitCode(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal has no exit code and yields -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads `fd` until end of output. Calls `on_output` after every chunk.
template <typename OnOutput>
bool Drain(int fd, std::string* output, OnOutput on_output) {
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    // The limit applies to each wait for output, not to the whole run, so a slow child that keeps
    // writing is not cut off. False means that the wait expired or failed.
    const int ready = poll(&p, 1, kHangGuardMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;  // EIO on a pty once the last writer has gone
    output->append(buffer, static_cast<size_t>(n));
    // The callback runs after the append, so it sees all output so far, including a prompt that
    // arrived split over two chunks.
    on_output();
  }
}

}  // namespace

TempDir::TempDir() {
  std::string templ = std::filesystem::temp_directory_path().string() + "/vxinst.XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) std::abort();
  path_ = templ;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, std::string_view content, mode_t mode) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing first puts the content on file before the mode changes. chmod then sets the mode
  // exactly, which creation alone would leave subject to the umask.
  out.close();
  chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::vector<uint8_t> ReadBytes(const std::string& path) { return AsBytes(ReadFile(path)); }

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code overload a directory that cannot be opened yields an empty range instead
  // of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

bool Exists(const std::string& path) {
  struct stat info;
  // lstat looks at the link itself, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &info) == 0;
}

std::string AsString(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> AsBytes(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
  // The standard fixes the output of mt19937 for a given seed, so the same bytes come out with
  // every library. Each byte is the low eight bits of one number.
  std::mt19937 random(seed);
  std::vector<uint8_t> out(size);
  for (uint8_t& byte : out) byte = static_cast<uint8_t>(random());
  return out;
}

std::string WordText(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "the",     "scheduler", "runs",    "jobs",  "at",     "their",   "time",  "and",
      "writes",  "a",         "line",    "to",    "log",    "when",    "each",  "one",
      "ends",    "setup",     "install", "file",  "folder", "copy",    "move",  "delete",
      "service", "window",    "program", "start", "stop",   "restart", "every", "minute"};
  std::mt19937 random(seed);
  std::string out;
  while (out.size() < size) {
    // Plain remainders are used because the standard's distributions may differ between libraries
    // and change the text.
    out += kWords[random() % std::size(kWords)];
    out += random() % 12 == 0 ? ".\n" : " ";
  }
  // The last word may run past the requested size, so the text is cut to the exact length.
  out.resize(size);
  return out;
}

// The script lists and copies its directory before it creates VX_TEST_SUBDIR there, so the new
// folder does not show up in the records. It ends with VX_TEST_EXIT, or 0 when that is unset or
// empty.
std::string ReportingSetupScript() {
  return "#!/bin/sh\n"
         "out=\"$VX_TEST_OUT\"\n"
         "dir=$(dirname \"$0\")\n"
         "printf '%s\\n' \"$0\" > \"$out/argv0\"\n"
         "pwd > \"$out/cwd\"\n"
         "ls -A \"$dir\" > \"$out/listing\"\n"
         "mkdir -p \"$out/files\"\n"
         "cp -p \"$dir\"/* \"$out/files/\"\n"
         "if [ -n \"$VX_TEST_SUBDIR\" ]; then mkdir \"$dir/$VX_TEST_SUBDIR\"; fi\n"
         "exit \"${VX_TEST_EXIT:-0}\"\n";
}

ProcessResult RunUnderTerminal(const ProcessSpec& spec, std::string_view answer) {
  ProcessResult result;
  int master = -1;
  // forkpty puts the child in a new session with the new terminal as its controlling one, so
  // opening /dev/tty in the child reaches this master.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return result;
  if (pid == 0) ExecChild(spec);
  bool answered = false;
  const bool finished = Drain(master, &result.output, [&] {
    // The whole output is searched each time, and the flag keeps the answer from being typed again
    // when more output follows.
    if (!answered && result.output.find("[y/N] ") != std::string::npos) {
      const std::string line = std::string(answer) + "\n";
      (void)!write(master, line.data(), line.size());
      answered = true;
    }
  });
  if (!finished) {
    result.hung = true;
    // Without the kill, the wait below could block forever on a hung child.
    kill(pid, SIGKILL);
  }
  close(master);
  result.exit_code = WaitExitCode(pid);
  return result;
}

ProcessResult RunWithoutTerminal(const ProcessSpec& spec) {
  ProcessResult result;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return result;
  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    // A new session has no controlling terminal, so opening /dev/tty fails in the child even when
    // the tests run from a terminal.
    setsid();
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    // The copies made by dup2 do not inherit O_CLOEXEC and survive the exec, while the original
    // pipe descriptors close.
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    ExecChild(spec);
  }
  // The parent's own write end has to go, or Drain would never see the end of output.
  close(pipe_fds[1]);
  if (!Drain(pipe_fds[0], &result.output, [] {})) {
    result.hung = true;
    kill(pid, SIGKILL);
  }
  close(pipe_fds[0]);
  result.exit_code = WaitExitCode(pid);
  return result;
}

int RunCommand(const std::vector<std::string>& argv, const std::string& stdin_path,
               const std::string& stdout_path) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int in = open(stdin_path.c_str(), O_RDONLY);
    const int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    std::vector<std::string> args = argv;
    // Unlike ExecChild, this searches PATH and passes on the test's environment, so tools can be
    // given by bare name. stderr is left as it is.
    execvp(args[0].c_str(), Pointers(args).data());
    _exit(127);
  }
  return WaitExitCode(pid);
}

}  // namespace vx::testutil
