#include "platform/hive_copy.h"

#include <sqlite3.h>

namespace vx {

bool CopyHiveFile(const std::string& from, const std::string& to, std::string* error) {
  sqlite3* source = nullptr;
  sqlite3* target = nullptr;
  bool ok = sqlite3_open_v2(from.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_open_v2(to.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK;
  if (ok) {
    // A writer holding the hive briefly is waited for, as the store does.
    sqlite3_busy_timeout(source, 5000);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    ok = backup != nullptr && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    if (backup != nullptr) ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
  }
  if (!ok) {
    sqlite3* failed = target != nullptr && sqlite3_errcode(target) != SQLITE_OK ? target : source;
    *error = "cannot copy " + from + ": " +
             (failed != nullptr ? sqlite3_errmsg(failed) : "out of memory");
  }
  sqlite3_close(source);
  sqlite3_close(target);
  return ok;
}

}  // namespace vx
