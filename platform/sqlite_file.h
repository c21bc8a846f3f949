#ifndef VANTORIX_PLATFORM_SQLITE_FILE_H_
#define VANTORIX_PLATFORM_SQLITE_FILE_H_

#include <string>

struct sqlite3;

namespace vx {

// Opens the SQLite database `file` as the service's databases (the hives, the
// history of runs) are all used: read and write, one connection for one
// thread, a write-ahead log, no sync at each commit (synchronous=NORMAL), and
// a writer that waits up to `busy_timeout_ms` for another process's
// transaction. With `create` the file is made first, private to the service
// account (mode 0600, which the -wal and -shm files SQLite derives from it
// follow). Null, with `error` set, when that fails; the caller closes it.
sqlite3* OpenSqliteFile(const std::string& file, bool create, int busy_timeout_ms,
                        std::string* error);

// Runs `sql` (one statement or several) on `db`; false with `error` set to
// SQLite's message.
bool ExecSql(sqlite3* db, const char* sql, std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SQLITE_FILE_H_
