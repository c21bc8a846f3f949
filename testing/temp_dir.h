#ifndef VANTORIX_TESTING_TEMP_DIR_H_
#define VANTORIX_TESTING_TEMP_DIR_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scratch_directory.h"

namespace vx {

// A fresh directory under $TMPDIR (or /tmp) for one test, removed with all its
// contents when the object goes away.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return dir_.path(); }
  // path() + "/" + name.
  std::string File(const std::string& name) const;

 private:
  ScratchDirectory dir_;
};

// Whole contents of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& contents);
// Every entry below `root` as relative paths, sorted; empty when `root` does not exist.
std::vector<std::string> TreeOf(const std::string& root);
// Sets the last modification of the file at `path` to `ns` nanoseconds since 1970-01-01 00:00
// UTC (the scale of FileInfo); the test fails when it cannot.
void SetModified(const std::string& path, int64_t ns);

}  // namespace vx

#endif  // VANTORIX_TESTING_TEMP_DIR_H_
