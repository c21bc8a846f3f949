#ifndef VANTORIX_RUNTIME_DRIVE_SPACE_H_
#define VANTORIX_RUNTIME_DRIVE_SPACE_H_

#include <cstdint>
#include <string>

#include "store/store_source.h"

namespace vx {

// Drives of the disk-space tests. A subject beginning with a lower-case letter
// names a drive: its mount point is the text value of that letter in the key
// "Drives" under the root key ("c" defaults to "/"). A subject beginning with
// "/" names the file system of that path directly.

// Whether the subject names a drive at all (a lower-case letter or "/" first).
bool NamesDrive(const std::string& subject);

// The mount point the subject stands for; empty when the letter has no
// mapping. A relative mapping would depend on the start directories of earlier
// jobs (the service's current directory moves with them), so it counts as none.
std::string DriveRoot(const StoreSource& source, const std::string& subject);

// Free space of the file system at `root` in whole megabytes; exactly one
// megabyte or less, and a root that cannot be queried, count as 0.
int64_t FreeMegabytes(const std::string& root);

}  // namespace vx

#endif  // VANTORIX_RUNTIME_DRIVE_SPACE_H_
