/*
 * Copies one file through two open handles, with the newer-only test made before the target is
 * opened and thereby emptied.
 */
#include "jobs/files/copy_file_buffered.h"

#include <optional>

#include "jobs/files/copy_blocks.h"
#include "platform/file_handle.h"
#include "platform/file_info.h"

namespace vx {

bool CopyFileBuffered(const std::string& source, const std::string& target, bool newer_only,
                      const std::function<void()>& before_block) {
  std::optional<FileHandle> in = FileHandle::OpenForReading(source);
  if (!in) return false;
  std::optional<FileInfo> source_info = in->Info();
  if (!source_info) return false;

  if (newer_only && TargetIsNotOlder(target, source_info->modified_ns)) return false;

  std::optional<FileHandle> out = CreateCopyTarget(target, *source_info);
  if (!out) return false;
  // Run and block size are equal, so each run is one block and before_block is called for each.
  bool complete = CopyBlocks(*in, *out, kCopyBlockSize, kCopyBlockSize, before_block);
  // Set after the last write, which would otherwise change the time again.
  out->SetModified(source_info->modified_ns);
  // A write the kernel could only fail at close still means an incomplete target.
  return out->Close() && complete;
}

}  // namespace vx
