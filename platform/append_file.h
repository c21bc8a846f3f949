#ifndef VANTORIX_PLATFORM_APPEND_FILE_H_
#define VANTORIX_PLATFORM_APPEND_FILE_H_

#include <string>
#include <string_view>

namespace vx {

// A file that text is appended to while it stays open: opened once, at the
// first Append (created mode 0600 when missing; a symbolic link is never
// followed), and closed when the object goes away. For the many lines of one
// run, where opening the file for every line would cost more than the line.
class AppendFile {
 public:
  explicit AppendFile(std::string path) : path_(std::move(path)) {}
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // False when the file cannot be opened (then no later call tries again) or
  // the write fails.
  bool Append(std::string_view text);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_APPEND_FILE_H_
