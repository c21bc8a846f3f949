#include "platform/disk_space.h"

#include <sys/statvfs.h>

namespace vx {

std::optional<uint64_t> FreeDiskBytes(const std::string& path) {
  if (path.empty()) return std::nullopt;
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // f_bavail, not f_bfree: the blocks kept for root are no room for a job.
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

}  // namespace vx
