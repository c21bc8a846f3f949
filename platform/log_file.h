#ifndef VANTORIX_PLATFORM_LOG_FILE_H_
#define VANTORIX_PLATFORM_LOG_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Appends `line` to the file in one write, creating the file (and its folder)
// when missing; the file is open only for this call, so operators may move or
// delete logs while the service runs. An existing file is never emptied.
// Returns false when the file can be neither appended to nor created.
bool AppendToFile(const std::string& path, std::string_view line);

// Size of the regular file at `path`; nullopt when there is none or it cannot be read.
std::optional<uint64_t> RegularFileSize(const std::string& path);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_LOG_FILE_H_
