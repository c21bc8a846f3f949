#include "platform/process_identity.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace vx {

std::string ProcessIdentity(int pid) {
  if (pid <= 0) return "";
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return "";
  // The command name in parentheses may hold blanks and parentheses itself;
  // the fields after it are the state (the third) up to the start time (the
  // twenty-second).
  size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return "";
  std::istringstream fields(line.substr(name_end + 1));
  std::string field, state, start;
  for (int number = 3; number <= 22 && fields >> field; ++number) {
    if (number == 3) state = field;
    if (number == 22) start = field;
  }
  if (start.empty() || state == "Z" || state == "X") return "";
  return std::to_string(pid) + ":" + start;
}

std::string OwnProcessIdentity() { return ProcessIdentity(getpid()); }

bool IsProcessAlive(const std::string& identity) {
  int pid = 0;
  auto [end, error] = std::from_chars(identity.data(), identity.data() + identity.size(), pid);
  return error == std::errc() && end != identity.data() && ProcessIdentity(pid) == identity;
}

}  // namespace vx
