#ifndef VANTORIX_PLATFORM_DISK_SPACE_H_
#define VANTORIX_PLATFORM_DISK_SPACE_H_

#include <cstdint>
#include <optional>
#include <string>

namespace vx {

// Bytes that an unprivileged process may still write on the file system that
// holds `path`; nullopt when that file system cannot be queried.
std::optional<uint64_t> FreeDiskBytes(const std::string& path);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_DISK_SPACE_H_
