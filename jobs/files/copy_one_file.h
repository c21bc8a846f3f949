#ifndef VANTORIX_JOBS_FILES_COPY_ONE_FILE_H_
#define VANTORIX_JOBS_FILES_COPY_ONE_FILE_H_

#include <cstdint>
#include <string>

#include "runtime/job_handler.h"

namespace vx {

// The block size the copy jobs use when iBufferSize holds none (and for a stored value below 1,
// which could otherwise give an empty copy).
inline constexpr int32_t kDefaultCopyBlockSize = 4096;

enum class CopyOneFileResult {
  kCopied,
  kFailed,
  // Copied, but the source that was to be deleted is still there: a move tries again later.
  kCopiedNotDeleted,
};

// The copy engine of the file jobs: copies `source` over `target` in blocks of `block_size`
// bytes, calling `handler.pump` before each run of whole blocks of about kCopyRunBytes (1 MiB;
// one block when the block is larger), not between single blocks.
//
// With `newer_only`, an existing target whose packed date is the same as or later than the
// source's is left alone: the debug line "Debug: Copy Engine Exception. File: <source> source ->
// target filedate older, copy aborted" and kFailed. An input/output error (the source cannot be
// opened, the target cannot be created, a read, a write, a full disk, a close) fails without a
// line and leaves a partly written target as it is. Any other error erases the target and writes
// "Debug: Copy Engine Exception. target: <target> erased". A copy onto the source itself is
// refused before anything is written. The engine's lines carry no job name.
//
// After a complete copy: with `keep_date` the target gets the source's packed date; with
// `delete_source` the source is deleted (to the Trash when `handler.use_recycle_bin`), and a
// source that stays gives kCopiedNotDeleted.
CopyOneFileResult CopyOneFile(HandlerContext& handler, const std::string& source,
                              const std::string& target, int32_t block_size, bool keep_date,
                              bool delete_source, bool newer_only);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_COPY_ONE_FILE_H_
