#ifndef VANTORIX_PLATFORM_SQLITE_HIVE_BACKEND_H_
#define VANTORIX_PLATFORM_SQLITE_HIVE_BACKEND_H_

#include <memory>
#include <string>

#include "platform/hive_backend.h"

namespace vx {

// Opens the hive kept in the SQLite file `file`. With `create` a missing file
// is created (mode 0600, as it holds job settings and scrambled passwords);
// without it a missing file fails. On failure returns null and sets `error`.
//
// The file is in WAL mode with synchronous=NORMAL: a commit is a write into the
// log, which a killed process cannot undo, and Sync is the one fdatasync that
// makes the log survive a power loss too.
std::unique_ptr<HiveBackend> OpenSqliteHive(const std::string& file, bool create,
                                            std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SQLITE_HIVE_BACKEND_H_
