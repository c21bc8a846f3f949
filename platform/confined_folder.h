#ifndef VANTORIX_PLATFORM_CONFINED_FOLDER_H_
#define VANTORIX_PLATFORM_CONFINED_FOLDER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_info.h"
#include "platform/staged_file.h"

namespace vx {

// A folder that an extraction writes into, and nothing outside it. A place in it is a list of
// names below the folder; REQUIRES: none of them is empty, ".", ".." or holds a "/" (the unzip
// job checks entry names before they get here). Every folder on the way is opened without
// following symbolic links, so a link already in the folder, planted there or extracted a moment
// ago, cannot lead a write elsewhere: a path through one fails. A file or link is made under a
// temporary name and renamed into place, which replaces what was there (a link is replaced,
// never written through) and leaves the old file whole when the new one cannot be completed.
class ConfinedFolder {
 public:
  // `base` itself may be reached through links: the administrator named it.
  static std::optional<ConfinedFolder> Open(const std::string& base, std::string* error);

  ConfinedFolder(ConfinedFolder&& other) noexcept;
  ConfinedFolder& operator=(ConfinedFolder&& other) noexcept;
  ConfinedFolder(const ConfinedFolder&) = delete;
  ConfinedFolder& operator=(const ConfinedFolder&) = delete;
  ~ConfinedFolder();

  // What is at `place` (a final link is reported as a link); nullopt when nothing is, or when the
  // way there is not a chain of real folders.
  std::optional<FileInfo> Find(const std::vector<std::string>& place) const;

  // Creates every missing folder of `place`.
  bool MakeFolders(const std::vector<std::string>& place, std::string* error);

  // Starts the file at `place`, creating its missing folders; its Commit puts it there.
  std::optional<StagedFile> CreateFile(const std::vector<std::string>& place, std::string* error);

  // Makes a symbolic link at `place` with the text `target`, creating its missing folders and
  // replacing what is there (a folder cannot be replaced).
  bool MakeLink(const std::vector<std::string>& place, const std::string& target,
                std::string* error);

 private:
  explicit ConfinedFolder(int fd) : fd_(fd) {}
  // The folder that holds `place`'s last name, opened; -1 with `error` set when it cannot be
  // reached (or, with `create`, made).
  int OpenParent(const std::vector<std::string>& place, bool create, std::string* error) const;

  int fd_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_CONFINED_FOLDER_H_
