#ifndef VANTORIX_PLATFORM_FILE_TAIL_H_
#define VANTORIX_PLATFORM_FILE_TAIL_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// The last `max_lines` lines of a text file, read from at most its last
// `max_bytes` (a line cut by that bound is left out, unless it is the only
// one). Line ends (LF, CR LF) are removed. Empty when the file is missing or
// cannot be read; a symbolic link is never followed.
std::vector<std::string> ReadLastLines(const std::string& path, int max_lines, int64_t max_bytes);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_FILE_TAIL_H_
