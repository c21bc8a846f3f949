#include "platform/hive_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ascii.h"

namespace vx {
namespace {

// Key rows carry their folded full path (`lpath`), so that resolving a path of any
// depth is one indexed lookup and a whole subtree is one range of that index:
// every descendant of P has an lpath in [P + "\", P + "]"), "]" following "\".
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER,"
    "  name TEXT NOT NULL,"
    "  lpath TEXT NOT NULL UNIQUE);"
    "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent);"
    "CREATE TABLE IF NOT EXISTS vals("
    "  key_id INTEGER NOT NULL,"
    "  lname TEXT NOT NULL,"
    "  name TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key_id, lname)) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO keys(id, parent, name, lpath) VALUES(1, NULL, '', '');";

// A writer that waits longer than this for another process's transaction fails
// its write rather than hanging the service.
constexpr int kBusyTimeoutMs = 10000;

std::string JoinLevels(const std::vector<std::string>& levels, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) path += '\\';
    path += levels[i];
  }
  return path;
}

std::string FoldedPath(std::string_view path) {
  // Most paths have no empty levels to drop: fold them as they stand.
  bool tidy = path.empty() || (path.front() != '\\' && path.back() != '\\' &&
                               path.find("\\\\") == std::string_view::npos);
  if (tidy) return ToLowerAscii(path);
  std::vector<std::string> levels = SplitKeyLevels(path);
  return ToLowerAscii(JoinLevels(levels, levels.size()));
}

}  // namespace

std::vector<std::string> SplitKeyLevels(std::string_view path) {
  std::vector<std::string> levels;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) levels.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

// Binds parameters to a cached prepared statement and resets it when done.
class HiveDatabase::Statement {
 public:
  Statement(HiveDatabase* owner, const char* sql) : stmt_(owner->Prepare(sql)) {}
  ~Statement() {
    if (stmt_ != nullptr) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  bool ok() const { return stmt_ != nullptr; }
  void Bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void BindBlob(int index, std::string_view bytes) {
    // A zero-length blob must still bind as a blob, not as NULL.
    sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  void Bind(int index, int64_t number) { sqlite3_bind_int64(stmt_, index, number); }
  int Step() { return sqlite3_step(stmt_); }
  std::string Text(int column) {
    const auto* text = sqlite3_column_text(stmt_, column);
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text),
                                         sqlite3_column_bytes(stmt_, column));
  }
  std::string Blob(int column) {
    const void* data = sqlite3_column_blob(stmt_, column);
    return data == nullptr
               ? std::string()
               : std::string(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, column));
  }
  int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3_stmt* stmt_;
};

std::unique_ptr<HiveDatabase> HiveDatabase::Open(const std::string& file, bool create,
                                                 std::string* error) {
  if (create) {
    // Create the file ourselves so that it, and the -wal and -shm files SQLite
    // derives from it, are private to the service account.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      *error = file + ": " + std::strerror(errno);
      return nullptr;
    }
    ::close(fd);
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    *error = file + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<HiveDatabase> hive(new HiveDatabase(db));
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // FULL: a write that returned is on disk, not only in the page cache.
  if (!hive->Exec("PRAGMA journal_mode=WAL") || !hive->Exec("PRAGMA synchronous=FULL") ||
      !hive->Exec(kSchema)) {
    *error = file + ": " + hive->last_error_;
    return nullptr;
  }
  return hive;
}

HiveDatabase::HiveDatabase(sqlite3* db) : db_(db) {}

HiveDatabase::~HiveDatabase() {
  if (in_batch_ || in_snapshot_) Exec("ROLLBACK");
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

bool HiveDatabase::Fail(const char* context) {
  last_error_ = std::string(context) + ": " + sqlite3_errmsg(db_);
  if (in_batch_) batch_failed_ = true;
  return false;
}

bool HiveDatabase::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    last_error_ = message != nullptr ? message : "unknown SQLite error";
    sqlite3_free(message);
    if (in_batch_) batch_failed_ = true;
    return false;
  }
  return true;
}

sqlite3_stmt* HiveDatabase::Prepare(const char* sql) {
  // Statements are keyed by the address of their literal: every call site passes
  // one string constant, so this stays a handful of entries.
  for (auto& [key, stmt] : statements_) {
    if (key == sql) return stmt;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    Fail("prepare");
    return nullptr;
  }
  statements_.emplace_back(sql, stmt);
  return stmt;
}

bool HiveDatabase::BeginWrite() {
  if (in_batch_) return !batch_failed_;
  if (in_snapshot_) return true;
  // IMMEDIATE takes the write lock up front, so a busy writer waits in the busy
  // handler instead of failing on a lock upgrade.
  return Exec("BEGIN IMMEDIATE");
}

bool HiveDatabase::EndWrite(bool ok) {
  if (in_snapshot_) return ok;
  if (in_batch_) {
    if (!ok) batch_failed_ = true;
    return ok;
  }
  if (ok && Exec("COMMIT")) return true;
  std::string error = last_error_;
  Exec("ROLLBACK");
  last_error_ = error;
  return false;
}

bool HiveDatabase::BeginBatch() {
  if (in_batch_ || !Exec("BEGIN IMMEDIATE")) return false;
  in_batch_ = true;
  batch_failed_ = false;
  return true;
}

bool HiveDatabase::EndBatch(bool commit) {
  if (!in_batch_) return false;
  in_batch_ = false;
  if (!commit) return Exec("ROLLBACK");
  if (!batch_failed_ && Exec("COMMIT")) return true;
  std::string error = last_error_;
  Exec("ROLLBACK");
  last_error_ = error;
  return false;
}

bool HiveDatabase::BeginSnapshot() {
  if (in_batch_ || in_snapshot_ || !Exec("BEGIN")) return false;
  in_snapshot_ = true;
  return true;
}

void HiveDatabase::EndSnapshot() {
  if (!in_snapshot_) return;
  in_snapshot_ = false;
  if (!Exec("COMMIT")) Exec("ROLLBACK");
}

bool HiveDatabase::KeyExists(std::string_view path) {
  Statement select(this, "SELECT 1 FROM keys WHERE lpath = ?1");
  if (!select.ok()) return false;
  select.Bind(1, FoldedPath(path));
  return select.Step() == SQLITE_ROW;
}

bool HiveDatabase::CreateKeyLevels(const std::vector<std::string>& levels) {
  // Most writes go to a key that exists: one lookup instead of an insert per level.
  if (KeyExists(JoinLevels(levels, levels.size()))) return true;
  for (size_t depth = 1; depth <= levels.size(); ++depth) {
    Statement insert(this,
                     "INSERT OR IGNORE INTO keys(parent, name, lpath) "
                     "SELECT id, ?2, ?3 FROM keys WHERE lpath = ?1");
    if (!insert.ok()) return false;
    insert.Bind(1, ToLowerAscii(JoinLevels(levels, depth - 1)));
    insert.Bind(2, levels[depth - 1]);
    insert.Bind(3, ToLowerAscii(JoinLevels(levels, depth)));
    if (insert.Step() != SQLITE_DONE) return Fail("create key");
  }
  return true;
}

bool HiveDatabase::CreateKey(std::string_view path) {
  if (KeyExists(path)) return true;
  if (!BeginWrite()) return false;
  return EndWrite(CreateKeyLevels(SplitKeyLevels(path)));
}

bool HiveDatabase::DeleteTree(std::string_view path) {
  std::string folded = FoldedPath(path);
  if (!BeginWrite()) return false;
  bool ok = true;
  {
    Statement values(this,
                     "DELETE FROM vals WHERE key_id IN (SELECT id FROM keys WHERE lpath = ?1 "
                     "OR (lpath >= ?1 || '\\' AND lpath < ?1 || ']') OR ?1 = '')");
    ok = values.ok();
    if (ok) {
      values.Bind(1, folded);
      ok = values.Step() == SQLITE_DONE || Fail("delete values");
    }
  }
  if (ok) {
    // The hive root itself is never removed, only emptied.
    Statement keys(this,
                   "DELETE FROM keys WHERE (lpath = ?1 AND id <> 1) "
                   "OR (lpath >= ?1 || '\\' AND lpath < ?1 || ']') "
                   "OR (?1 = '' AND id <> 1)");
    ok = keys.ok();
    if (ok) {
      keys.Bind(1, folded);
      ok = keys.Step() == SQLITE_DONE || Fail("delete keys");
    }
  }
  return EndWrite(ok);
}

std::optional<RegValue> HiveDatabase::ReadValue(std::string_view path, std::string_view name) {
  Statement select(this,
                   "SELECT v.name, v.type, v.data FROM keys k JOIN vals v ON v.key_id = k.id "
                   "WHERE k.lpath = ?1 AND v.lname = ?2");
  if (!select.ok()) return std::nullopt;
  select.Bind(1, FoldedPath(path));
  select.Bind(2, ToLowerAscii(name));
  if (select.Step() != SQLITE_ROW) return std::nullopt;
  return RegValue{select.Text(0), static_cast<uint32_t>(select.Int(1)), select.Blob(2)};
}

bool HiveDatabase::WriteValue(std::string_view path, const RegValue& value) {
  std::vector<std::string> levels = SplitKeyLevels(path);
  if (!BeginWrite()) return false;
  bool ok = CreateKeyLevels(levels);
  if (ok) {
    Statement upsert(this,
                     "INSERT INTO vals(key_id, lname, name, type, data) "
                     "SELECT id, ?2, ?3, ?4, ?5 FROM keys WHERE lpath = ?1 "
                     "ON CONFLICT(key_id, lname) DO UPDATE SET type = excluded.type, "
                     "data = excluded.data");
    ok = upsert.ok();
    if (ok) {
      upsert.Bind(1, ToLowerAscii(JoinLevels(levels, levels.size())));
      upsert.Bind(2, ToLowerAscii(value.name));
      upsert.Bind(3, value.name);
      upsert.Bind(4, static_cast<int64_t>(value.type));
      upsert.BindBlob(5, value.data);
      ok = upsert.Step() == SQLITE_DONE || Fail("write value");
    }
  }
  return EndWrite(ok);
}

bool HiveDatabase::DeleteValue(std::string_view path, std::string_view name) {
  if (!KeyExists(path)) return false;
  if (!BeginWrite()) return false;
  Statement remove(this,
                   "DELETE FROM vals WHERE lname = ?2 AND key_id = "
                   "(SELECT id FROM keys WHERE lpath = ?1)");
  bool ok = remove.ok();
  if (ok) {
    remove.Bind(1, FoldedPath(path));
    remove.Bind(2, ToLowerAscii(name));
    ok = remove.Step() == SQLITE_DONE || Fail("delete value");
  }
  return EndWrite(ok);
}

std::vector<std::string> HiveDatabase::ListSubkeys(std::string_view path) {
  std::vector<std::string> names;
  Statement select(this,
                   "SELECT c.name FROM keys p JOIN keys c ON c.parent = p.id "
                   "WHERE p.lpath = ?1 ORDER BY upper(c.name), c.name");
  if (!select.ok()) return names;
  select.Bind(1, FoldedPath(path));
  while (select.Step() == SQLITE_ROW) names.push_back(select.Text(0));
  return names;
}

std::vector<RegValue> HiveDatabase::ListValues(std::string_view path) {
  std::vector<RegValue> values;
  Statement select(this,
                   "SELECT v.name, v.type, v.data FROM keys k JOIN vals v ON v.key_id = k.id "
                   "WHERE k.lpath = ?1 ORDER BY upper(v.name), v.name");
  if (!select.ok()) return values;
  select.Bind(1, FoldedPath(path));
  while (select.Step() == SQLITE_ROW) {
    values.push_back(
        RegValue{select.Text(0), static_cast<uint32_t>(select.Int(1)), select.Blob(2)});
  }
  return values;
}

}  // namespace vx
