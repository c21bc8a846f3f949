#ifndef VANTORIX_PLATFORM_DIRECTORY_H_
#define VANTORIX_PLATFORM_DIRECTORY_H_

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/file_info.h"

namespace vx {

// One entry of a folder as a listing shows it.
struct DirectoryEntry {
  std::string name;
  // The entry with symbolic links followed; kind kOther when that fails (a dangling link).
  FileInfo info;
  // The entry itself is a symbolic link.
  bool link = false;
};

// The names in the folder `path`, without "." and "..", in byte order; nullopt when it cannot
// be read. Names beginning with "." are included.
std::optional<std::vector<std::string>> ListDirectory(const std::string& path);

// The entries of the folder `path` as ListDirectory names them, each with what the file system
// tells about it; nullopt when the folder cannot be read.
std::optional<std::vector<DirectoryEntry>> ListDirectoryEntries(const std::string& path);

// Creates the folder `path` (mode 0777 less the umask), one level: the parent must exist.
// False when it cannot be created, also when anything of that name exists already.
bool MakeDirectory(const std::string& path);

// Creates the folder `path` with every missing parent, each with `mode` less the umask. True when
// `path` is a folder afterwards, also when it was one already; else `error`, when given, names
// the first folder that could not be made and why.
bool MakeDirectories(const std::string& path, mode_t mode, std::string* error);

// Deletes the file, symbolic link or whole folder tree at `path` for good. Links are removed,
// never followed, so nothing outside the tree is touched. On failure `error` names the first
// entry that could not be deleted; what could be deleted before it is gone.
bool RemoveTree(const std::string& path, std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_DIRECTORY_H_
