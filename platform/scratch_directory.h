#ifndef VANTORIX_PLATFORM_SCRATCH_DIRECTORY_H_
#define VANTORIX_PLATFORM_SCRATCH_DIRECTORY_H_

#include <string>

namespace vx {

// A fresh private directory under $TMPDIR (or /tmp), removed with all its
// contents when the object goes away: a test's files, or the copy of a home
// that `vxctl plan` works on.
class ScratchDirectory {
 public:
  // `base` chooses the parent instead ("" for $TMPDIR or /tmp).
  explicit ScratchDirectory(const std::string& base = "");
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // False when no directory could be made; path() is then empty.
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SCRATCH_DIRECTORY_H_
