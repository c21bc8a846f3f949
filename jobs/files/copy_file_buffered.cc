#include "jobs/files/copy_file_buffered.h"

#include <optional>
#include <vector>

#include "jobs/files/file_dates.h"
#include "platform/file_handle.h"
#include "platform/file_info.h"

namespace vx {

bool CopyFileBuffered(const std::string& source, const std::string& target, bool newer_only,
                      const std::function<void()>& before_block) {
  std::optional<FileHandle> in = FileHandle::OpenForReading(source);
  if (!in) return false;
  std::optional<FileInfo> source_info = in->Info();
  if (!source_info) return false;

  if (newer_only) {
    std::optional<FileInfo> existing = StatFile(target);
    // Unsigned comparison keeps packed dates in calendar order up to 2107; as signed numbers
    // every date from 2044 on would sort before 1980.
    if (existing && existing->kind == FileKind::kRegular &&
        PackedFileDateOf(existing->modified_ns) >= PackedFileDateOf(source_info->modified_ns)) {
      return false;
    }
  }

  std::optional<FileHandle> out = FileHandle::OpenOrCreateForWriting(target);
  if (!out) return false;
  // Without share modes nothing stops a copy onto the source itself (or a hard link of it);
  // emptying the target would then destroy the source.
  std::optional<FileInfo> target_info = out->Info();
  if (!target_info ||
      (target_info->device == source_info->device && target_info->inode == source_info->inode)) {
    return false;
  }
  if (!out->Truncate()) return false;

  std::vector<char> block(kCopyBlockSize);
  bool complete = true;
  while (true) {
    if (before_block) before_block();
    int64_t read = in->Read(block.data(), block.size());
    if (read < 0 || !out->Write(block.data(), static_cast<size_t>(read))) {
      complete = false;
      break;
    }
    if (static_cast<size_t>(read) < block.size()) break;
  }
  out->SetModified(source_info->modified_ns);
  // A write the kernel could only fail at close still means an incomplete target.
  return out->Close() && complete;
}

}  // namespace vx
