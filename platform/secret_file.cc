/*
 * Creates a uniquely named file, writes the text with one call and deletes the file again when the
 * write is short or the close fails.
 */
#include "platform/secret_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace vx {

std::string WriteSecretFile(const std::string& dir, const std::string& stem,
                            const std::string& text) {
  std::string path = dir + "/" + stem + ".XXXXXX";
  int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return "";
  bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close() stands first in the condition so that the descriptor is closed after a failed write
  // too.
  if (close(fd) != 0 || !written) {
    unlink(path.c_str());
    return "";
  }
  return path;
}

}  // namespace vx
