#ifndef VANTORIX_JOBS_FILES_COPY_BLOCKS_H_
#define VANTORIX_JOBS_FILES_COPY_BLOCKS_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_handle.h"
#include "platform/file_info.h"

namespace vx {

// The two halves every file copy of the jobs shares.

// Opens `target` for writing, creating it when missing, and empties it; a link at `target` is
// replaced by the new file, never written through (in a shared folder anyone may plant one).
// Refuses (nullopt, nothing changed) when the target is the very file `source` describes, or a hard
// link of it: without share modes nothing else stops a copy onto itself, and emptying the target
// would then destroy the source.
std::optional<FileHandle> CreateCopyTarget(const std::string& target, const FileInfo& source);

// The newer-only test: true when `target` is a file whose packed date is the same as or later
// than that of a source last modified at `source_modified_ns`, so that a copy is not wanted.
bool TargetIsNotOlder(const std::string& target, int64_t source_modified_ns);

// Copies `in` from its position to its end onto `out` in blocks of `block_size` bytes (at least
// 1), moving whole runs of blocks of at least `run_bytes` at once: the bytes written are the
// same, but a long copy with small blocks need not pay for each. `between_runs`, when given,
// runs before each run: a long copy inside the tick keeps the service answering through it.
// False as soon as a read or a write fails, a full disk and a short write included.
bool CopyBlocks(FileHandle& in, FileHandle& out, size_t block_size, size_t run_bytes,
                const std::function<void()>& between_runs);

// The runs the copy jobs move at once.
inline constexpr size_t kCopyRunBytes = size_t{1} << 20;

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_COPY_BLOCKS_H_
