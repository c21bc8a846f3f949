/*
 * Builds the paths of the run history and run output files as plain strings; nothing is created on
 * disk.
 */
#include "logs/run_paths.h"

#include <cstdio>

namespace vx {
namespace {

// Since "%" itself becomes "%25", different jobs get different names: "a/b" gives "a%2Fb" and ".."
// gives "%2E.".
std::string FolderName(const std::string& job) {
  std::string name;
  for (size_t i = 0; i < job.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(job[i]);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || (c == '.' && i > 0);
    if (plain) {
      name += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      name += escaped;
    }
  }
  // A lone "%" cannot come from escaping, which adds two hex digits, so it stands for the empty
  // name only.
  return name.empty() ? "%" : name;
}

}  // namespace

std::string RunHistoryPath(const std::string& home) { return home + "/history.db"; }

std::string RunOutputFolder(const std::string& home, const std::string& job) {
  return home + "/runs/" + FolderName(job);
}

std::string RunOutputPath(const std::string& home, const std::string& job, int64_t run_id) {
  return RunOutputFolder(home, job) + "/" + std::to_string(run_id) + ".log";
}

}  // namespace vx
