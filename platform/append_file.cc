/*
 * Appends through one descriptor, opened at first use and kept until destruction.
 */
#include "platform/append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vx {

AppendFile::~AppendFile() {
  if (fd_ >= 0) close(fd_);
}

bool AppendFile::Append(std::string_view text) {
  if (failed_) return false;
  if (fd_ < 0) {
    fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
      // Only a failed open is remembered; after a failed write the next call writes again.
      failed_ = true;
      return false;
    }
  }
  while (!text.empty()) {
    ssize_t written = write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // A write may take only part of the text; the rest goes round again.
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace vx
