#ifndef VANTORIX_JOBS_FILES_ZIP_ENTRY_PATH_H_
#define VANTORIX_JOBS_FILES_ZIP_ENTRY_PATH_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Where an archive entry may be extracted: its names below the extraction folder, and whether
// the entry is a folder (its name ends in "/").
struct EntryPath {
  std::vector<std::string> names;
  bool folder = false;
};

// The place below the extraction folder that an entry name stands for; nullopt when the name
// could lead outside that folder or names no place in it: an absolute name, a ".." anywhere, a
// backslash (a Windows separator that another system would honour), or nothing but "/" and ".".
// Empty and "." names between slashes are dropped ("a//./b" is "a/b").
std::optional<EntryPath> SafeEntryPath(std::string_view name);

// Whether a symbolic link placed at `names` below the extraction folder, with the text `target`,
// points into that folder however other links in the folder are laid out: the target must be
// relative, without backslashes, and climb with its leading ".." no higher than the folder; a
// ".." after a name is refused, since that name may itself be a link to another depth.
bool LinkStaysInside(const std::vector<std::string>& names, std::string_view target);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_ZIP_ENTRY_PATH_H_
