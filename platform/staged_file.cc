/*
 * Stages a file through one folder descriptor: Create splits a path and opens its folder, and
 * CreateIn duplicates that descriptor and makes the temporary entry in it. Later steps use the
 * duplicate, so they stay in the same folder even if its path changes meanwhile. `file_` holding a
 * value means a temporary entry is still to be removed; Commit, a move and Abandon each clear it,
 * which keeps the destructor from unlinking twice.
 */
#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vx {
namespace {

constexpr int kNameAttempts = 8;

std::string Describe(const std::string& what, int error_number) {
  return what + ": " + std::strerror(error_number);
}

}  // namespace

std::string UnguessableTemporaryName() {
  unsigned char bytes[8] = {};
  size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    // A short or interrupted read adds only what it got, and the loop asks for the rest.
    if (n > 0) filled += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = ".vxpart-";
  for (unsigned char byte : bytes) {
    // High half first, so the byte 0xa7 becomes "a7" and eight bytes give 16 digits.
    name += kHex[byte >> 4];
    name += kHex[byte & 15];
  }
  return name;
}

std::optional<StagedFile> StagedFile::Create(const std::string& path, std::string* error) {
  size_t slash = path.rfind('/');
  // The slash stays with the folder: "/up.txt" splits into "/" and "up.txt", not into an empty
  // folder name. A bare "up.txt" is taken from the current directory.
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) {
    *error = Describe(path, EISDIR);
    return std::nullopt;
  }
  int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) {
    *error = Describe(folder, errno);
    return std::nullopt;
  }
  std::optional<StagedFile> staged = CreateIn(folder_fd, name, error);
  ::close(folder_fd);
  return staged;
}

std::optional<StagedFile> StagedFile::CreateIn(int folder_fd, const std::string& name,
                                               std::string* error) {
  int own_fd = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (own_fd < 0) {
    *error = Describe(name, errno);
    return std::nullopt;
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string temporary = UnguessableTemporaryName();
    std::optional<FileHandle> file = FileHandle::CreateNewAt(own_fd, temporary);
    if (file) return StagedFile(own_fd, std::move(*file), std::move(temporary), name);
    // Only a name already taken is worth another random one; other errors would come back.
    if (errno != EEXIST) break;
  }
  *error = Describe(name, errno);
  ::close(own_fd);
  return std::nullopt;
}

// The source is left with no file and descriptor -1, so its destructor neither unlinks nor closes
// what now belongs here.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : folder_fd_(std::exchange(other.folder_fd_, -1)),
      file_(std::exchange(other.file_, std::nullopt)),
      temporary_(std::move(other.temporary_)),
      name_(std::move(other.name_)) {}

StagedFile::~StagedFile() { Abandon(); }

void StagedFile::Abandon() {
  if (file_) {
    file_.reset();
    ::unlinkat(folder_fd_, temporary_.c_str(), 0);
  }
  if (folder_fd_ >= 0) ::close(std::exchange(folder_fd_, -1));
}

bool StagedFile::Write(const char* data, size_t size, std::string* error) {
  if (file_->Write(data, size)) return true;
  *error = Describe(name_, errno != 0 ? errno : EIO);
  return false;
}

bool StagedFile::Commit(std::string* error) {
  // A write the kernel could only fail at close still means an incomplete file.
  bool done = file_->Close();
  done = done && ::renameat(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str()) == 0;
  if (!done) {
    *error = Describe(name_, errno);
    Abandon();
    return false;
  }
  // With `file_` empty, the destructor's Abandon has nothing to unlink; the temporary name is gone
  // after the rename.
  file_.reset();
  ::close(std::exchange(folder_fd_, -1));
  return true;
}

}  // namespace vx
