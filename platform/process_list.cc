#include "platform/process_list.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace vx {
namespace {

std::string FileNamePart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process ids in /proc. Processes come and go while it is read; whatever
// the walk saw is kept even if the directory reports an error on the way.
std::vector<std::string> ProcessIds() {
  std::vector<std::string> ids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return ids;
  while (dirent* entry = readdir(proc)) {
    std::string name = entry->d_name;
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
      ids.push_back(std::move(name));
    }
  }
  closedir(proc);
  return ids;
}

}  // namespace

std::vector<ProcessEntry> ListProcesses() {
  std::vector<ProcessEntry> processes;
  for (const std::string& entry : ProcessIds()) {
    std::string dir = "/proc/" + entry + "/";
    std::string name = ReadSmallFile(dir + "comm");
    // A process that ended meanwhile leaves nothing to read.
    if (name.empty()) continue;
    if (name.back() == '\n') name.pop_back();
    ProcessEntry process{std::stoi(entry), name, ""};
    char target[4096];
    ssize_t length = readlink((dir + "exe").c_str(), target, sizeof target - 1);
    if (length > 0) {
      std::string exe(target, static_cast<size_t>(length));
      // The executable may have been replaced on disk since it started.
      constexpr char kDeleted[] = " (deleted)";
      if (exe.size() > sizeof kDeleted - 1 &&
          exe.compare(exe.size() - (sizeof kDeleted - 1), std::string::npos, kDeleted) == 0) {
        exe.resize(exe.size() - (sizeof kDeleted - 1));
      }
      process.executable = FileNamePart(exe);
    } else {
      std::string command_line = ReadSmallFile(dir + "cmdline");
      process.executable = FileNamePart(command_line.substr(0, command_line.find('\0')));
    }
    processes.push_back(std::move(process));
  }
  return processes;
}

}  // namespace vx
