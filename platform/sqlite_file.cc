#include "platform/sqlite_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx {

sqlite3* OpenSqliteFile(const std::string& file, bool create, int busy_timeout_ms,
                        std::string* error) {
  if (create) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      *error = file + ": " + std::strerror(errno);
      return nullptr;
    }
    ::close(fd);
  }
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error here, so only the open() above ever
  // makes one, with its own mode.
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    *error = file + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // A failed open usually still yields a handle that must be released; closing null does
    // nothing.
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, busy_timeout_ms);
  std::string message;
  if (!ExecSql(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", &message)) {
    *error = file + ": " + message;
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

bool ExecSql(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = message != nullptr ? message : "unknown SQLite error";
  sqlite3_free(message);
  return false;
}

}  // namespace vx
