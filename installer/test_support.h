#ifndef VANTORIX_INSTALLER_TEST_SUPPORT_H_
#define VANTORIX_INSTALLER_TEST_SUPPORT_H_

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::testutil {

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, std::string_view content, mode_t mode = 0644);
std::string ReadFile(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::string& path);
// The names in a directory, sorted; empty when it does not exist.
std::vector<std::string> ListDir(const std::string& path);
bool Exists(const std::string& path);
std::string AsString(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> AsBytes(std::string_view text);
// Deterministic bytes: random ones, or text made of a small vocabulary.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed);
std::string WordText(size_t size, uint32_t seed);

// A setup program (a shell script) that records what it finds in the
// directory named by VX_TEST_OUT: argv0, cwd, listing, and copies of the
// extracted files under files/ with their times and modes.
std::string ReportingSetupScript();

struct ProcessSpec {
  std::vector<std::string> argv;
  std::vector<std::string> env;  // added to PATH=/usr/bin:/bin
  std::string cwd;               // empty: the test's own
  rlim_t file_size_limit = RLIM_INFINITY;
};

struct ProcessResult {
  int exit_code = -1;  // -1 when the process did not exit normally
  std::string output;  // what it wrote to the terminal, or to stdout and stderr
  bool hung = false;
};

// Runs with a new pseudo-terminal as its controlling terminal and its standard
// streams; once the output shows the question's "[y/N] ", `answer` and a
// newline are typed.
ProcessResult RunUnderTerminal(const ProcessSpec& spec, std::string_view answer);

// Runs in a new session without a controlling terminal, stdin from /dev/null,
// stdout and stderr collected together.
ProcessResult RunWithoutTerminal(const ProcessSpec& spec);

// Runs a command with stdin and stdout redirected to files; returns its exit
// code or -1.
int RunCommand(const std::vector<std::string>& argv, const std::string& stdin_path,
               const std::string& stdout_path);

}  // namespace vx::testutil

#endif  // VANTORIX_INSTALLER_TEST_SUPPORT_H_
