#ifndef VANTORIX_JOBS_FILES_COPY_FILE_BUFFERED_H_
#define VANTORIX_JOBS_FILES_COPY_FILE_BUFFERED_H_

#include <functional>
#include <string>

namespace vx {

// Copies the regular file `source` over `target` in blocks of kCopyBlockSize bytes and gives the
// target the source's modification time, so that its packed file date equals the source's.
// `before_block`, when given, runs before each block: a long copy inside the tick uses it to
// keep the service answering.
//
// False, with nothing written, when the source cannot be opened, when the target cannot be
// opened or created, when source and target are the same file, and when `newer_only` is set and
// an existing target's packed date is the same as or later than the source's. False after a
// failed read or write too: the partly written target then stays, still with the source's date.
// True when every block was written.
//
// Linux has no share modes: the source is not protected against writers during the copy.
bool CopyFileBuffered(const std::string& source, const std::string& target, bool newer_only,
                      const std::function<void()>& before_block = nullptr);

inline constexpr size_t kCopyBlockSize = 8192;

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_COPY_FILE_BUFFERED_H_
