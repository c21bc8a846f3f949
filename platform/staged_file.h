#ifndef VANTORIX_PLATFORM_STAGED_FILE_H_
#define VANTORIX_PLATFORM_STAGED_FILE_H_

#include <cstddef>
#include <optional>
#include <string>

#include "platform/file_handle.h"

namespace vx {

// A name for a temporary entry that nobody can guess in advance (".vxpart-" and 16 random hex
// digits), so that another user of a shared folder cannot plant a link or file under it first.
std::string UnguessableTemporaryName();

// A new file written beside the file it is to become and put in its place only when it is
// complete (the FTP download, the unzip job). It is created exclusively under an unguessable
// temporary name without following links, so a link planted in the folder is never written
// through; Commit renames it over the final name, which replaces a link there instead of writing
// through it. Dropped uncommitted, the temporary file is removed and the final name is untouched.
class StagedFile {
 public:
  // Beside `path`; its folder is reached as named (the administrator named it).
  static std::optional<StagedFile> Create(const std::string& path, std::string* error);
  // In the open folder `folder_fd` (which is duplicated), to become `name` there.
  static std::optional<StagedFile> CreateIn(int folder_fd, const std::string& name,
                                            std::string* error);

  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) = delete;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  // The temporary file, for writing and for its times and mode.
  FileHandle& file() { return *file_; }
  // Writes all bytes; false with `error` naming the final name on any failure.
  bool Write(const char* data, size_t size, std::string* error);
  // Closes the file and renames it over the final name. False, with `error` set and the
  // temporary file removed, when either fails.
  bool Commit(std::string* error);

 private:
  StagedFile(int folder_fd, FileHandle file, std::string temporary, std::string name)
      : folder_fd_(folder_fd),
        file_(std::move(file)),
        temporary_(std::move(temporary)),
        name_(std::move(name)) {}
  void Abandon();

  int folder_fd_;
  std::optional<FileHandle> file_;
  std::string temporary_;
  std::string name_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_STAGED_FILE_H_
