#ifndef VANTORIX_PLATFORM_FILE_HANDLE_H_
#define VANTORIX_PLATFORM_FILE_HANDLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_info.h"

namespace vx {

// One open regular file, closed when the object goes away. The opening functions accept
// regular files only (symbolic links are followed): a folder, FIFO or device cannot be opened,
// as a job that names one as a file must fail rather than block or read forever.
//
// Linux has no share modes: other processes may write the file while it is open here.
class FileHandle {
 public:
  // An existing file, for reading.
  static std::optional<FileHandle> OpenForReading(const std::string& path);
  // An existing file, for writing; its contents stay as they are.
  static std::optional<FileHandle> OpenForWriting(const std::string& path);
  // An existing file for writing, or a new empty one (mode 0666 less the umask). The contents
  // are kept until Truncate(), so that a caller can first make sure it is not about to empty
  // the very file it reads from.
  static std::optional<FileHandle> OpenOrCreateForWriting(const std::string& path);
  // A new empty file for writing; fails when anything of that name exists already.
  static std::optional<FileHandle> CreateNewForWriting(const std::string& path);
  // A new empty file `name` in the open folder `folder_fd`, as CreateNewForWriting; errno tells
  // why it failed (EEXIST: the name is taken).
  static std::optional<FileHandle> CreateNewAt(int folder_fd, const std::string& name);
  // An existing regular file for writing, or a new empty one, as OpenOrCreateForWriting, except
  // that a symbolic link at `path` is never followed: it is replaced by a new file, so that a
  // link planted under the name cannot lead the write to the file it points at.
  static std::optional<FileHandle> OpenOrCreateReplacingLink(const std::string& path);

  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  // Reads until `size` bytes are in `buffer` or the file ends; the number read, or -1 on a
  // read error. Fewer than `size` bytes therefore means the end of the file.
  int64_t Read(char* buffer, size_t size);
  // Writes all `size` bytes at the current position; false on any error (a full disk too).
  bool Write(const char* buffer, size_t size);
  // Copies up to `size` bytes from the current position of `source` to the current position
  // here, inside the kernel where it can; the number copied, fewer than `size` only at the end
  // of the source, or -1 when a read or a write failed (a full disk, a short write).
  int64_t CopyFrom(FileHandle& source, size_t size);
  bool Truncate();
  std::optional<FileInfo> Info() const;
  // Sets the last modification time (nanoseconds since 1970 UTC); the access time stays.
  bool SetModified(int64_t modified_ns);
  // Sets the permission bits (07777).
  bool SetMode(uint32_t mode);
  // Closes now; false when the system reports an error (a delayed write failure, for one).
  bool Close();

 private:
  explicit FileHandle(int fd) : fd_(fd) {}
  static std::optional<FileHandle> Open(const std::string& path, int flags);

  int fd_ = -1;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_FILE_HANDLE_H_
