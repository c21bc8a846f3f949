/*
 * Shortens a file in place. TrimOutputFile reads the count left by an earlier cut, loads the
 * newest bytes into memory, moves their start to a line's beginning where it can, then writes a
 * new cut line and those bytes at the front and truncates. Reading must come before writing, since
 * the two regions may overlap.
 */
#include "platform/output_trim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vx {
namespace {

constexpr char kCutPrefix[] = "[vantorix: ";
constexpr char kCutSuffix[] = " bytes of earlier output cut]\n";

// The count of an earlier cut line at the file's start, and that line's length.
int64_t EarlierCut(int fd, size_t* line_length) {
  // The longest cut line has 11 + 20 + 30 = 61 bytes, so it fits with the terminator.
  char head[96];
  ssize_t got = pread(fd, head, sizeof head - 1, 0);
  *line_length = 0;
  if (got <= 0) return 0;
  head[got] = '\0';
  size_t prefix = std::strlen(kCutPrefix);
  if (std::strncmp(head, kCutPrefix, prefix) != 0) return 0;
  char* end = nullptr;
  long long count = std::strtoll(head + prefix, &end, 10);
  // Both digits and the exact ending are required; otherwise the line counts as the program's own
  // output.
  if (end == head + prefix || std::strncmp(end, kCutSuffix, std::strlen(kCutSuffix)) != 0) {
    return 0;
  }
  *line_length = static_cast<size_t>(end - head) + std::strlen(kCutSuffix);
  return count;
}

bool ReadAll(int fd, char* buffer, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t got = pread(fd, buffer, size, offset);
    if (got < 0 && errno == EINTR) continue;
    // The file ending early is a failure too, so a true result means the buffer is full.
    if (got <= 0) return false;
    buffer += got;
    size -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

bool WriteAll(int fd, const char* buffer, size_t size, off_t offset) {
  while (size > 0) {
    ssize_t put = pwrite(fd, buffer, size, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    buffer += put;
    size -= static_cast<size_t>(put);
    offset += put;
  }
  return true;
}

}  // namespace

std::string OutputCutLine(int64_t bytes_cut) {
  return kCutPrefix + std::to_string(bytes_cut) + kCutSuffix;
}

int64_t TrimOutputFile(const std::string& path, int64_t cap, std::string* error) {
  // Not O_APPEND: the kept part is written back at the front.
  int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  // The message is built before close, which may change errno.
  auto fail = [&](const char* what) {
    *error = path + ": " + what + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return int64_t{-1};
  };
  if (fd < 0) return fail("open");
  struct stat info;
  if (fstat(fd, &info) != 0) return fail("stat");
  int64_t size = info.st_size;
  if (size <= cap) {
    close(fd);
    return 0;
  }
  size_t old_line = 0;
  int64_t earlier = EarlierCut(fd, &old_line);
  // Room for the cut line, whose number only grows by a few digits.
  int64_t room = cap - static_cast<int64_t>(OutputCutLine(earlier + size).size());
  if (room < 0) room = 0;
  std::vector<char> kept(static_cast<size_t>(room));
  // With 790 bytes, a cap of 60 and a 44 byte cut line, room is 16 and from is 774.
  off_t from = static_cast<off_t>(size - room);
  if (room > 0 && !ReadAll(fd, kept.data(), kept.size(), from)) return fail("read");
  // Begin at a line's start when one begins within the part kept.
  char before = '\n';
  // The byte just ahead tells whether the kept part already begins a line; if so, nothing more is
  // skipped.
  if (from > 0 && !ReadAll(fd, &before, 1, from - 1)) return fail("read");
  size_t skip = 0;
  void* newline = before == '\n' ? nullptr : std::memchr(kept.data(), '\n', kept.size());
  if (newline != nullptr) {
    skip = static_cast<size_t>(static_cast<char*>(newline) - kept.data()) + 1;
    // The only newline is the last byte, so skipping past it would keep nothing; the partial line
    // stays instead.
    if (skip == kept.size()) skip = 0;
  }
  // The old cut line is not program output and must not be counted as cut.
  int64_t cut_now =
      static_cast<int64_t>(from) + static_cast<int64_t>(skip) - static_cast<int64_t>(old_line);
  std::string line = OutputCutLine(earlier + cut_now);
  std::string front = line;
  front.append(kept.data() + skip, kept.size() - skip);
  if (!WriteAll(fd, front.data(), front.size(), 0)) return fail("write");
  if (ftruncate(fd, static_cast<off_t>(front.size())) != 0) return fail("truncate");
  close(fd);
  return cut_now;
}

}  // namespace vx
