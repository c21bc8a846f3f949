// A stand-in for the companion library: each function appends its arguments, one
// line per call, to the file named by $VX_FAKE_VXWNT_CALLS and succeeds when the
// command is "ok", or, for "wait:PATH", when PATH appears within 30 s.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Reads a length-prefixed string: byte 0 is the length and the text starts at byte 1, so the bytes
// 2, 'o', 'k' give "ok". No terminating zero is needed, and 255 characters is the most it can
// carry.
std::string Text(const unsigned char* short_text) {
  return std::string(reinterpret_cast<const char*>(short_text + 1), short_text[0]);
}

// Writes the line before it looks at the command, so a test can see the call in the file while a
// "wait:" command still blocks, and failing commands are recorded too.
bool Record(const std::string& line, const std::string& command) {
  const char* path = std::getenv("VX_FAKE_VXWNT_CALLS");
  // The stream is a temporary that closes at the end of this statement, which flushes the line
  // before any waiting begins.
  if (path != nullptr) std::ofstream(path, std::ios::app) << line << "\n";
  if (command.starts_with("wait:")) {
    for (int ms = 0; ms < 30000; ++ms) {
      // Skips the five characters of "wait:" to get at the path.
      if (access(command.c_str() + 5, F_OK) == 0) return true;
      usleep(1000);
    }
    return false;
  }
  return command == "ok";
}

}  // namespace

// C linkage keeps the symbol name unmangled. The line holds the tag "rexec" and then the ten
// arguments in parameter order, with the flag as 0 or 1; the command goes to Record a second time
// because it decides the result.
extern "C" bool WinNTRExecCommand(const unsigned char* server, const unsigned char* user,
                                  const unsigned char* password, const unsigned char* command,
                                  const unsigned char* log_file, const unsigned char* job,
                                  uint32_t hive, int32_t zero, int32_t one, bool debug) {
  return Record("rexec|" + Text(server) + "|" + Text(user) + "|" + Text(password) + "|" +
                    Text(command) + "|" + Text(log_file) + "|" + Text(job) + "|" +
                    std::to_string(hive) + "|" + std::to_string(zero) + "|" + std::to_string(one) +
                    "|" + std::to_string(debug),
                Text(command));
}

// The same scheme under the tag "su", with the domain in the first place, no log file and
// `term_shell` as the last field.
extern "C" bool WinNTSUCommand(const unsigned char* domain, const unsigned char* user,
                               const unsigned char* password, const unsigned char* command,
                               const unsigned char* job, uint32_t hive, int32_t zero, int32_t one,
                               bool debug, bool term_shell) {
  return Record("su|" + Text(domain) + "|" + Text(user) + "|" + Text(password) + "|" +
                    Text(command) + "|" + Text(job) + "|" + std::to_string(hive) + "|" +
                    std::to_string(zero) + "|" + std::to_string(one) + "|" + std::to_string(debug) +
                    "|" + std::to_string(term_shell),
                Text(command));
}
