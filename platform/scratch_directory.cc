/*
 * Makes a uniquely named directory on construction and deletes it on destruction; a failed
 * creation leaves path_ empty, and the destructor then removes nothing.
 */
#include "platform/scratch_directory.h"

#include <cstdlib>
#include <filesystem>

namespace vx {

ScratchDirectory::ScratchDirectory(const std::string& base) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string parent = !base.empty()                          ? base
                       : tmpdir != nullptr && *tmpdir != '\0' ? tmpdir
                                                              : "/tmp";
  std::string pattern = parent + "/vx.XXXXXX";
  // mkdtemp writes the final name over the X's in place, so `pattern` is a real path only after
  // success.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vx
