#include "jobs/files/copy_blocks.h"

#include <algorithm>

#include "jobs/files/file_dates.h"

namespace vx {

std::optional<FileHandle> CreateCopyTarget(const std::string& target, const FileInfo& source) {
  // A new file needs no emptying. Emptying one costs more than the call: ext4 then writes the
  // file out at its close, as it guards files that are rewritten in place.
  std::optional<FileHandle> created = FileHandle::CreateNewForWriting(target);
  if (created) return created;
  // A link to the source is refused like the source itself: replacing it would succeed, but
  // a copy onto the file it reads from is a mistake to report.
  std::optional<FileInfo> named = StatFile(target);
  if (named && named->device == source.device && named->inode == source.inode) return std::nullopt;
  std::optional<FileHandle> out = FileHandle::OpenOrCreateReplacingLink(target);
  if (!out) return std::nullopt;
  std::optional<FileInfo> info = out->Info();
  if (!info || (info->device == source.device && info->inode == source.inode)) return std::nullopt;
  if (!out->Truncate()) return std::nullopt;
  return out;
}

bool TargetIsNotOlder(const std::string& target, int64_t source_modified_ns) {
  std::optional<FileInfo> existing = StatFile(target);
  // Unsigned comparison keeps packed dates in calendar order up to 2107; as signed numbers
  // every date from 2044 on would sort before 1980.
  return existing && existing->kind == FileKind::kRegular &&
         PackedFileDateOf(existing->modified_ns) >= PackedFileDateOf(source_modified_ns);
}

bool CopyBlocks(FileHandle& in, FileHandle& out, size_t block_size, size_t run_bytes,
                const std::function<void()>& between_runs) {
  size_t block = std::max<size_t>(block_size, 1);
  size_t run = std::max<size_t>(run_bytes / block, 1) * block;
  while (true) {
    if (between_runs) between_runs();
    int64_t copied = out.CopyFrom(in, run);
    if (copied < 0) return false;
    if (static_cast<size_t>(copied) < run) return true;
  }
}

}  // namespace vx
