// packstart-pack: builds an installer from the packstart stub and files.

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "installer/file_times.h"
#include "installer/packer.h"
#include "vantorix_version.h"

namespace {

// The stub built beside this tool.
std::string DefaultStub() {
  char path[PATH_MAX];
  // readlink() adds no NUL, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "packstart";
  std::string self(path, static_cast<size_t>(n));
  const size_t slash = self.rfind('/');
  // For "/opt/bin/packstart-pack" the last slash is at 8, and the first 9 characters plus the name
  // give "/opt/bin/packstart". Without a slash, npos + 1 wraps to 0 and the bare name remains.
  return self.substr(0, slash + 1) + "packstart";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args == std::vector<std::string>{"--version"}) {
    std::printf("packstart-pack (Vantorix) %s\n", vx::kVersionText);
    return 0;
  }
  vx::PackArgs pack_args;
  std::string error;
  // A bad command line exits with 2 and shows the usage; a failed Pack() exits with 1.
  if (!vx::ParsePackArgs(args, &pack_args, &error)) {
    std::fprintf(stderr, "packstart-pack: %s\n%s", error.c_str(), vx::kPackUsage.data());
    return 2;
  }
  if (pack_args.help) {
    std::fputs(vx::kPackUsage.data(), stdout);
    return 0;
  }
  std::vector<std::string> warnings;
  const bool ok = vx::Pack(pack_args, DefaultStub(), vx::LocalTimeBiasSeconds(std::time(nullptr)),
                           &warnings, &error);
  // Printed before the result is looked at, so warnings also appear ahead of an error. They do not
  // change the exit code.
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "packstart-pack: warning: %s\n", warning.c_str());
  }
  if (!ok) {
    std::fprintf(stderr, "packstart-pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
