#ifndef VANTORIX_PLATFORM_DIRECTORY_FILE_COUNT_H_
#define VANTORIX_PLATFORM_DIRECTORY_FILE_COUNT_H_

#include <string>

namespace vx {

// The plain files in the directory `path`: names beginning with ".",
// subdirectories and anything that is neither a regular file nor a directory
// do not count (symbolic links count as what they point to). -1 when there is
// no directory at `path`; 0 when it exists but cannot be read.
int DirectoryFileCount(const std::string& path);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_DIRECTORY_FILE_COUNT_H_
