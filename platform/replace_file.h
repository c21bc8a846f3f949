#ifndef VANTORIX_PLATFORM_REPLACE_FILE_H_
#define VANTORIX_PLATFORM_REPLACE_FILE_H_

#include <string>
#include <string_view>

namespace vx {

// Who may read a file that ReplaceFileContents puts in place.
enum class FileReaders {
  // Mode 0666 less the umask, as other programs make their files.
  kAsUsual,
  // Mode 0600 whatever the umask, from the moment the file exists: for files that carry secrets.
  kOwnerOnly,
};

// Puts `content` at `path` as a new file: it is written to a temporary file in the same folder and
// renamed over the path, so a reader sees either the old file or the new one in full, never a
// part, and the old file's mode is not kept. False when the folder cannot take the file; the old
// file, if any, then stays as it was and no temporary file is left behind.
bool ReplaceFileContents(const std::string& path, std::string_view content,
                         FileReaders readers = FileReaders::kAsUsual);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_REPLACE_FILE_H_
