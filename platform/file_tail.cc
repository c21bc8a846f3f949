/*
 * Reads the tail of a regular file through one descriptor: it opens the file, checks type and
 * size, reads the last bytes into memory, then cuts them into lines and keeps the last ones.
 * Failures end in the same empty list as an empty file.
 */
#include "platform/file_tail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vx {

std::vector<std::string> ReadLastLines(const std::string& path, int max_lines, int64_t max_bytes) {
  std::vector<std::string> lines;
  if (max_lines <= 0 || max_bytes <= 0) return lines;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return lines;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return lines;
  }
  int64_t size = info.st_size;
  int64_t from = std::max<int64_t>(0, size - max_bytes);
  std::string text(static_cast<size_t>(size - from), '\0');
  size_t got = 0;
  // pread may return fewer bytes than asked, so the loop goes on from `got`; a file that shrank
  // meanwhile ends it early, and the resize below removes the unread zero bytes.
  while (got < text.size()) {
    ssize_t n = pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(from + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  text.resize(got);
  size_t start = 0;
  // The bound may have cut the first line; it goes unless it is all there is.
  if (from > 0) {
    size_t first_end = text.find('\n');
    if (first_end != std::string::npos && first_end + 1 < text.size()) start = first_end + 1;
  }
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Every line in the window is split first; the surplus then goes from the front.
  if (lines.size() > static_cast<size_t>(max_lines)) {
    lines.erase(lines.begin(), lines.end() - max_lines);
  }
  return lines;
}

}  // namespace vx
