/*
 * Turns a job's drive subject into a mount point through the store, and measures the free space
 * there in whole megabytes.
 */
#include "runtime/drive_space.h"

#include <optional>

#include "platform/disk_space.h"
#include "store/brell_reg_ini_file.h"

namespace vx {

bool NamesDrive(const std::string& subject) {
  return !subject.empty() &&
         ((subject.front() >= 'a' && subject.front() <= 'z') || subject.front() == '/');
}

std::string DriveRoot(const StoreSource& source, const std::string& subject) {
  if (subject.empty()) return "";
  if (subject.front() == '/') return subject;
  std::string letter(1, subject.front());
  // Only "c" has a fallback, so an unmapped "d" reads as empty and gives no root.
  std::string root =
      TBrellRegIniFile(source, kRootKey).ReadText("Drives", letter, letter == "c" ? "/" : "");
  return !root.empty() && root.front() == '/' ? root : "";
}

int64_t FreeMegabytes(const std::string& root) {
  constexpr uint64_t kBytesPerMb = 1048576;
  std::optional<uint64_t> bytes = root.empty() ? std::nullopt : FreeDiskBytes(root);
  // 1048576 bytes give 0, while 1048577 give 1.
  if (!bytes || *bytes <= kBytesPerMb) return 0;
  return static_cast<int64_t>(*bytes / kBytesPerMb);
}

}  // namespace vx
