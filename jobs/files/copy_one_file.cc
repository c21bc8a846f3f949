/*
 * Copies one file with the job's block size, then optionally sets the target's date and deletes
 * the source. CopyContents moves the bytes and reports back the source's date and whether it got
 * as far as opening the target. CopyOneFile turns that into a result, and reaches the date and the
 * deletion only after a complete copy.
 */
#include "jobs/files/copy_one_file.h"

#include <exception>
#include <optional>

#include "jobs/files/copy_blocks.h"
#include "jobs/files/file_dates.h"
#include "jobs/files/shell_delete.h"
#include "platform/directory.h"
#include "platform/file_handle.h"
#include "platform/file_info.h"

namespace vx {
namespace {

// Copies the bytes; false on an input/output error. Anything else escapes as an exception, with
// `target_created` telling whether the target is ours to erase.
bool CopyContents(HandlerContext& handler, const std::string& source, const std::string& target,
                  size_t block_size, bool newer_only, uint32_t* source_date, bool* target_created) {
  std::optional<FileHandle> in = FileHandle::OpenForReading(source);
  if (!in) return false;
  std::optional<FileInfo> source_info = in->Info();
  if (!source_info) return false;
  *source_date = PackedFileDateOf(source_info->modified_ns);
  // Tested before CreateCopyTarget, which would empty the existing target.
  if (newer_only && TargetIsNotOlder(target, source_info->modified_ns)) {
    if (handler.debug) {
      handler.log.Log("Debug: Copy Engine Exception. File: " + source +
                          " source -> target filedate older, copy aborted",
                      "");
    }
    return false;
  }
  std::optional<FileHandle> out = CreateCopyTarget(target, *source_info);
  if (!out) return false;
  *target_created = true;
  // Whole blocks are grouped into runs of about 1 MiB with a pump call before each: blocks of 4096
  // bytes give runs of 256 blocks, blocks of 3000 bytes give 349.
  bool copied = CopyBlocks(*in, *out, block_size, kCopyRunBytes, handler.pump);
  // A write the kernel could only fail at close still means an incomplete target.
  return out->Close() && copied;
}

}  // namespace

CopyOneFileResult CopyOneFile(HandlerContext& handler, const std::string& source,
                              const std::string& target, int32_t block_size, bool keep_date,
                              bool delete_source, bool newer_only) {
  // Values below 1 are replaced before the cast, which would turn -5 into an enormous size.
  size_t block = static_cast<size_t>(block_size < 1 ? kDefaultCopyBlockSize : block_size);
  uint32_t source_date = 0;
  bool target_created = false;
  try {
    if (!CopyContents(handler, source, target, block, newer_only, &source_date, &target_created)) {
      return CopyOneFileResult::kFailed;
    }
  } catch (const std::exception&) {
    std::string ignored;
    // Erases only a target that was opened for this copy; when the exception came earlier,
    // whatever lies at that path is not ours. The error text is dropped, as the copy has failed
    // anyway.
    if (target_created) RemoveTree(target, &ignored);
    if (handler.debug) {
      handler.log.Log("Debug: Copy Engine Exception. target: " + target + " erased", "");
    }
    return CopyOneFileResult::kFailed;
  }
  // CopyContents has closed the target by now, so no later write can change the date set here.
  if (keep_date) SetFileDate(target, source_date);
  // The source goes last, once the target is complete. If it cannot be deleted, the target is kept
  // and the caller learns that both exist.
  if (delete_source && !ShellDeleteFile(source, handler.use_recycle_bin, handler.trash)) {
    return CopyOneFileResult::kCopiedNotDeleted;
  }
  return CopyOneFileResult::kCopied;
}

}  // namespace vx
