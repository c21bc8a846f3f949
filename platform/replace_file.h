#ifndef VANTORIX_PLATFORM_REPLACE_FILE_H_
#define VANTORIX_PLATFORM_REPLACE_FILE_H_

#include <string>
#include <string_view>

namespace vx {

// Puts `content` at `path` as a new file (mode 0666 less the umask): it is written to a temporary
// file in the same folder and renamed over the path, so a reader sees either the old file or the
// new one in full, never a part. False when the folder cannot take the file; the old file, if
// any, then stays as it was and no temporary file is left behind.
bool ReplaceFileContents(const std::string& path, std::string_view content);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_REPLACE_FILE_H_
