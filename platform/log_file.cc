/*
 * Appends text to files opened anew for each call, and tells file sizes. The folder is created
 * only after an open has failed with ENOENT, so the usual call needs a single open.
 */
#include "platform/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace vx {
namespace {

int OpenForAppend(const std::string& path) {
  // Logs name jobs, hosts and files: readable by the service's group, not by everyone.
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
}

}  // namespace

bool AppendToFile(const std::string& path, std::string_view line) {
  int fd = OpenForAppend(path);
  if (fd < 0 && errno == ENOENT) {
    std::error_code ignored;
    // An error here needs no handling: the second open then fails too and is reported.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    fd = OpenForAppend(path);
  }
  if (fd < 0) return false;
  size_t written = 0;
  while (written < line.size()) {
    ssize_t n = ::write(fd, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  ::close(fd);
  // False also after a partial write, whose bytes stay in the file.
  return written == line.size();
}

std::optional<uint64_t> RegularFileSize(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file counts.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

}  // namespace vx
