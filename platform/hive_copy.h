#ifndef VANTORIX_PLATFORM_HIVE_COPY_H_
#define VANTORIX_PLATFORM_HIVE_COPY_H_

#include <cstdint>
#include <string>

#include "platform/hive_backend.h"

namespace vx {

// Copies the hive file `from` whole into a new file `to`, as one consistent
// state even while another process writes it. `from` is opened read-only, so
// the copy never changes the hive it is taken from. On failure returns false
// and sets `error`.
bool CopyHiveFile(const std::string& from, const std::string& to, std::string* error);

struct HiveCount {
  int64_t keys = 0;  // the root included
  int64_t values = 0;
};

// Copies every key and value of `from` into `to`, whatever keeps either: the
// source read as one snapshot, the target written in one transaction, which
// then is read back and counted. A target that holds anything besides an
// empty root is refused, or with `replace` emptied in that same transaction.
// Returns false with `error` set, the target then unchanged (but for a count
// that disagrees after the commit); `copied` gets the counts.
bool CopyHive(HiveBackend* from, HiveBackend* to, bool replace, HiveCount* copied,
              std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_HIVE_COPY_H_
