#include "platform/sqlite_hive_backend.h"

#include <sqlite3.h>

#include "platform/ascii.h"
#include "platform/key_levels.h"
#include "platform/sqlite_file.h"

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

// Log pages after which Sync copies the log back into the file, as SQLite's
// own automatic checkpoint would on some commit; here it never delays a commit.
constexpr int kCheckpointPages = 1000;

class SqliteHiveBackend : public HiveBackend {
 public:
  explicit SqliteHiveBackend(sqlite3* db) : db_(db) {
    sqlite3_wal_hook(db_, &SqliteHiveBackend::CountLogPages, this);
  }
  ~SqliteHiveBackend() override {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  bool Exec(const char* sql) { return ExecSql(db_, sql, &last_error_); }

  bool ReadKey(std::string_view folded_path, bool* exists, std::vector<RegValue>* values) override;
  std::vector<std::string> ListSubkeys(std::string_view folded_path) override;
  bool CreateKey(const std::vector<std::string>& levels) override;
  bool WriteValue(std::string_view folded_path, const RegValue& value) override;
  bool DeleteValue(std::string_view folded_path, std::string_view folded_name) override;
  bool DeleteTree(std::string_view folded_path) override;
  bool Begin(Transaction kind) override {
    // IMMEDIATE takes the write lock up front, so a busy writer waits in the busy
    // handler instead of failing on a lock upgrade.
    return Exec(kind == Transaction::kWrite ? "BEGIN IMMEDIATE" : "BEGIN");
  }
  bool Commit() override { return Exec("COMMIT"); }
  void Rollback() override {
    std::string error = last_error_;
    Exec("ROLLBACK");
    last_error_ = error;
  }
  bool Sync() override;
  std::optional<int64_t> ChangeCounter() override;
  const std::string& last_error() const override { return last_error_; }

 private:
  class Statement;

  static int CountLogPages(void* self, sqlite3*, const char*, int pages) {
    static_cast<SqliteHiveBackend*>(self)->log_pages_ = pages;
    return SQLITE_OK;
  }
  sqlite3_stmt* Prepare(const char* sql);
  bool KeyExists(const std::string& folded_path);
  bool Fail(const char* context) {
    last_error_ = std::string(context) + ": " + sqlite3_errmsg(db_);
    return false;
  }

  sqlite3* db_;
  std::vector<std::pair<const char*, sqlite3_stmt*>> statements_;
  int log_pages_ = 0;
  std::string last_error_;
};

// Binds parameters to a cached prepared statement and resets it when done.
class SqliteHiveBackend::Statement {
 public:
  Statement(SqliteHiveBackend* owner, const char* sql) : stmt_(owner->Prepare(sql)) {}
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
  bool IsNull(int column) { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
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

sqlite3_stmt* SqliteHiveBackend::Prepare(const char* sql) {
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

bool SqliteHiveBackend::ReadKey(std::string_view folded_path, bool* exists,
                                std::vector<RegValue>* values) {
  // One row with NULLs is a key without values; no row, a missing key.
  Statement select(this,
                   "SELECT v.name, v.type, v.data FROM keys k LEFT JOIN vals v ON v.key_id = k.id "
                   "WHERE k.lpath = ?1 ORDER BY v.lname");
  if (!select.ok()) return false;
  select.Bind(1, folded_path);
  *exists = false;
  values->clear();
  int step;
  while ((step = select.Step()) == SQLITE_ROW) {
    *exists = true;
    if (select.IsNull(0)) continue;
    values->push_back(
        RegValue{select.Text(0), static_cast<uint32_t>(select.Int(1)), select.Blob(2)});
  }
  return step == SQLITE_DONE || Fail("read key");
}

std::vector<std::string> SqliteHiveBackend::ListSubkeys(std::string_view folded_path) {
  std::vector<std::string> names;
  Statement select(this,
                   "SELECT c.name FROM keys p JOIN keys c ON c.parent = p.id "
                   "WHERE p.lpath = ?1 ORDER BY upper(c.name), c.name");
  if (!select.ok()) return names;
  select.Bind(1, folded_path);
  while (select.Step() == SQLITE_ROW) names.push_back(select.Text(0));
  return names;
}

bool SqliteHiveBackend::KeyExists(const std::string& folded_path) {
  Statement select(this, "SELECT 1 FROM keys WHERE lpath = ?1");
  if (!select.ok()) return false;
  select.Bind(1, folded_path);
  return select.Step() == SQLITE_ROW;
}

bool SqliteHiveBackend::CreateKey(const std::vector<std::string>& levels) {
  // Most writes go to a key that exists: one lookup instead of an insert per level.
  if (KeyExists(ToLowerAscii(JoinKeyLevels(levels, levels.size())))) return true;
  for (size_t depth = 1; depth <= levels.size(); ++depth) {
    Statement insert(this,
                     "INSERT OR IGNORE INTO keys(parent, name, lpath) "
                     "SELECT id, ?2, ?3 FROM keys WHERE lpath = ?1");
    if (!insert.ok()) return false;
    insert.Bind(1, ToLowerAscii(JoinKeyLevels(levels, depth - 1)));
    insert.Bind(2, levels[depth - 1]);
    insert.Bind(3, ToLowerAscii(JoinKeyLevels(levels, depth)));
    if (insert.Step() != SQLITE_DONE) return Fail("create key");
  }
  return true;
}

bool SqliteHiveBackend::WriteValue(std::string_view folded_path, const RegValue& value) {
  Statement upsert(this,
                   "INSERT INTO vals(key_id, lname, name, type, data) "
                   "SELECT id, ?2, ?3, ?4, ?5 FROM keys WHERE lpath = ?1 "
                   "ON CONFLICT(key_id, lname) DO UPDATE SET type = excluded.type, "
                   "data = excluded.data");
  if (!upsert.ok()) return false;
  upsert.Bind(1, folded_path);
  upsert.Bind(2, ToLowerAscii(value.name));
  upsert.Bind(3, value.name);
  upsert.Bind(4, static_cast<int64_t>(value.type));
  upsert.BindBlob(5, value.data);
  return upsert.Step() == SQLITE_DONE || Fail("write value");
}

bool SqliteHiveBackend::DeleteValue(std::string_view folded_path, std::string_view folded_name) {
  Statement remove(this,
                   "DELETE FROM vals WHERE lname = ?2 AND key_id = "
                   "(SELECT id FROM keys WHERE lpath = ?1)");
  if (!remove.ok()) return false;
  remove.Bind(1, folded_path);
  remove.Bind(2, folded_name);
  return remove.Step() == SQLITE_DONE || Fail("delete value");
}

bool SqliteHiveBackend::DeleteTree(std::string_view folded_path) {
  {
    Statement values(this,
                     "DELETE FROM vals WHERE key_id IN (SELECT id FROM keys WHERE lpath = ?1 "
                     "OR (lpath >= ?1 || '\\' AND lpath < ?1 || ']') OR ?1 = '')");
    if (!values.ok()) return false;
    values.Bind(1, folded_path);
    if (values.Step() != SQLITE_DONE) return Fail("delete values");
  }
  // The hive root itself is never removed, only emptied.
  Statement keys(this,
                 "DELETE FROM keys WHERE (lpath = ?1 AND id <> 1) "
                 "OR (lpath >= ?1 || '\\' AND lpath < ?1 || ']') "
                 "OR (?1 = '' AND id <> 1)");
  if (!keys.ok()) return false;
  keys.Bind(1, folded_path);
  return keys.Step() == SQLITE_DONE || Fail("delete keys");
}

bool SqliteHiveBackend::Sync() {
  // The log's own file handle: syncing it is what a commit with
  // synchronous=FULL would have done, once for all commits since the last time.
  sqlite3_file* log = nullptr;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK) {
    return Fail("find the log");
  }
  if (log != nullptr && log->pMethods != nullptr &&
      log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) != SQLITE_OK) {
    return Fail("sync the log");
  }
  if (log_pages_ >= kCheckpointPages) {
    log_pages_ = 0;
    // Passive: copies what no reader still needs and never waits for a lock.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  return true;
}

std::optional<int64_t> SqliteHiveBackend::ChangeCounter() {
  Statement pragma(this, "PRAGMA data_version");
  if (!pragma.ok() || pragma.Step() != SQLITE_ROW) {
    Fail("data version");
    return std::nullopt;
  }
  return pragma.Int(0);
}

}  // namespace

std::unique_ptr<HiveBackend> OpenSqliteHive(const std::string& file, bool create,
                                            std::string* error) {
  sqlite3* db = OpenSqliteFile(file, create, kBusyTimeoutMs, error);
  if (db == nullptr) return nullptr;
  auto backend = std::make_unique<SqliteHiveBackend>(db);
  if (!backend->Exec(kSchema)) {
    *error = file + ": " + backend->last_error();
    return nullptr;
  }
  return backend;
}

}  // namespace vx
