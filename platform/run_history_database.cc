/*
 * Stores run rows, named totals and one alive stamp in SQLite through a single connection. Open
 * makes the connection, runs the schema on it and returns the object that owns it. A method takes
 * its statement from a cache keyed by SQL text, binds its values, steps it and resets it, so that
 * the next call can use the same statement again. A failed prepare or write leaves its text in
 * last_error_. Begin and Commit join several calls into one transaction.
 */
#include "platform/run_history_database.h"

#include <sqlite3.h>

#include "platform/sqlite_file.h"

namespace vx {
namespace {

// `runs_by_job` answers "the newest N of a job" from the index alone; the
// partial indexes find missed and running rows without a scan, and
// `runs_by_time` the rows past the age limit.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS runs("
    "  id INTEGER PRIMARY KEY,"
    "  job TEXT NOT NULL COLLATE NOCASE,"
    "  host TEXT NOT NULL,"
    "  trigger TEXT NOT NULL,"
    "  due_ms INTEGER NOT NULL,"
    "  start_ms INTEGER NOT NULL,"
    "  end_ms INTEGER NOT NULL,"
    "  duration_ms INTEGER NOT NULL,"
    "  exit_code INTEGER,"
    "  result TEXT NOT NULL,"
    "  reason TEXT NOT NULL,"
    "  retries INTEGER NOT NULL,"
    "  output TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS runs_by_job ON runs(job, id);"
    "CREATE INDEX IF NOT EXISTS missed_by_due ON runs(due_ms) WHERE result = 'missed';"
    "CREATE INDEX IF NOT EXISTS running ON runs(id) WHERE result = 'running';"
    "CREATE INDEX IF NOT EXISTS runs_by_time ON runs(max(start_ms, due_ms));"
    "CREATE TABLE IF NOT EXISTS totals(name TEXT PRIMARY KEY, value REAL NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS service(id INTEGER PRIMARY KEY CHECK(id = 1), alive_ms INTEGER);";

constexpr int kBusyTimeoutMs = 10000;

// The order is a contract with RowAt, which reads these columns by position (id is 0, output is
// 12). A new column must be added to both.
constexpr const char* kColumns =
    "id, job, host, trigger, due_ms, start_ms, end_ms, duration_ms, exit_code, result, reason, "
    "retries, output";

class SqliteRunHistory : public RunHistoryDatabase {
 public:
  explicit SqliteRunHistory(sqlite3* db) : db_(db) {}
  // The statements go first: sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  ~SqliteRunHistory() override {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  bool Exec(const char* sql) { return ExecSql(db_, sql, &last_error_); }

  // IMMEDIATE takes the write lock here, so a wait for another writer happens before the first
  // statement of the transaction and not in the middle of it.
  bool Begin() override { return Exec("BEGIN IMMEDIATE"); }
  bool Commit() override { return Exec("COMMIT"); }

  // On an empty table max(id) still gives one row holding NULL, which sqlite3_column_int64 reads
  // as 0.
  int64_t LastId() override {
    sqlite3_stmt* stmt = Prepare("SELECT max(id) FROM runs");
    int64_t id =
        stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    Reset(stmt);
    return id;
  }

  // Parameters are numbered from 1 in the order of the column list. An id already in the table
  // breaks the primary key, and the call returns false.
  bool Insert(const RunRow& row) override {
    sqlite3_stmt* stmt = Prepare(
        "INSERT INTO runs(id, job, host, trigger, due_ms, start_ms, end_ms, duration_ms, "
        "exit_code, result, reason, retries, output) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
    if (stmt == nullptr) return false;
    sqlite3_bind_int64(stmt, 1, row.id);
    BindText(stmt, 2, row.job);
    BindText(stmt, 3, row.host);
    BindText(stmt, 4, row.trigger);
    sqlite3_bind_int64(stmt, 5, row.due_ms);
    sqlite3_bind_int64(stmt, 6, row.start_ms);
    sqlite3_bind_int64(stmt, 7, row.end_ms);
    sqlite3_bind_int64(stmt, 8, row.duration_ms);
    // A run without an exit code is stored as NULL, which keeps it apart from one that exited with
    // 0.
    if (row.exit_code) {
      sqlite3_bind_int64(stmt, 9, *row.exit_code);
    } else {
      sqlite3_bind_null(stmt, 9);
    }
    BindText(stmt, 10, row.result);
    BindText(stmt, 11, row.reason);
    sqlite3_bind_int(stmt, 12, row.retries);
    BindText(stmt, 13, row.output);
    return StepDone(stmt);
  }

  // The duration comes from the start_ms already in the row: a start of 3000 and an end of 7500
  // give 4500. If the wall clock was set back and the end is before the start, max() keeps it at
  // 0. An id that matches no row changes nothing and still returns true.
  bool End(int64_t id, int64_t end_ms, std::optional<int64_t> exit_code,
           const std::string& result) override {
    sqlite3_stmt* stmt = Prepare(
        "UPDATE runs SET end_ms = ?1, duration_ms = max(0, ?1 - start_ms), exit_code = ?2, "
        "result = ?3 WHERE id = ?4");
    if (stmt == nullptr) return false;
    sqlite3_bind_int64(stmt, 1, end_ms);
    if (exit_code) {
      sqlite3_bind_int64(stmt, 2, *exit_code);
    } else {
      sqlite3_bind_null(stmt, 2);
    }
    BindText(stmt, 3, result);
    sqlite3_bind_int64(stmt, 4, id);
    return StepDone(stmt);
  }

  bool SetOutput(int64_t id, const std::string& output) override {
    sqlite3_stmt* stmt = Prepare("UPDATE runs SET output = ?1 WHERE id = ?2");
    if (stmt == nullptr) return false;
    BindText(stmt, 1, output);
    sqlite3_bind_int64(stmt, 2, id);
    return StepDone(stmt);
  }

  // The end time and duration of these rows stay as they were. The literal 'running' is the
  // condition of the partial index `running`, so the open rows can be found there.
  int CloseRunning(const std::string& result) override {
    sqlite3_stmt* stmt = Prepare("UPDATE runs SET result = ? WHERE result = 'running'");
    if (stmt == nullptr) return 0;
    BindText(stmt, 1, result);
    return StepDone(stmt) ? sqlite3_changes(db_) : 0;
  }

  // The first call for a name inserts `amount` itself; later ones hit the conflict on the primary
  // key and add to the stored value, so 1 and then 1 leaves 2.
  bool AddToTotal(const std::string& name, double amount) override {
    sqlite3_stmt* stmt = Prepare(
        "INSERT INTO totals(name, value) VALUES(?1, ?2) "
        "ON CONFLICT(name) DO UPDATE SET value = value + ?2");
    if (stmt == nullptr) return false;
    BindText(stmt, 1, name);
    sqlite3_bind_double(stmt, 2, amount);
    return StepDone(stmt);
  }

  std::map<std::string, double> Totals() override {
    std::map<std::string, double> totals;
    sqlite3_stmt* stmt = Prepare("SELECT name, value FROM totals");
    while (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
      totals[Text(stmt, 0)] = sqlite3_column_double(stmt, 1);
    }
    Reset(stmt);
    return totals;
  }

  // Letter case is ignored through the NOCASE collation of the job column, not by anything done
  // here. SQLite treats a negative LIMIT as no limit.
  std::vector<RunRow> JobRuns(const std::string& job, int limit) override {
    sqlite3_stmt* stmt = Prepare(std::string("SELECT ") + kColumns +
                                 " FROM runs WHERE job = ? ORDER BY id DESC LIMIT ?");
    if (stmt == nullptr) return {};
    BindText(stmt, 1, job);
    sqlite3_bind_int(stmt, 2, limit);
    return Rows(stmt);
  }

  // With id 0 the first half of the OR holds for all rows of the job, and the descending order
  // with LIMIT 1 picks the newest. With another id both job and id must match, so an id that
  // belongs to a different job gives nullopt.
  std::optional<RunRow> FindRun(const std::string& job, int64_t id) override {
    sqlite3_stmt* stmt =
        Prepare(std::string("SELECT ") + kColumns +
                " FROM runs WHERE job = ?1 AND (?2 = 0 OR id = ?2) ORDER BY id DESC LIMIT 1");
    if (stmt == nullptr) return std::nullopt;
    BindText(stmt, 1, job);
    sqlite3_bind_int64(stmt, 2, id);
    std::vector<RunRow> rows = Rows(stmt);
    if (rows.empty()) return std::nullopt;
    return rows.front();
  }

  // Runs due at the same millisecond come in id order.
  std::vector<RunRow> Missed(int64_t since_ms, int limit) override {
    sqlite3_stmt* stmt =
        Prepare(std::string("SELECT ") + kColumns +
                " FROM runs WHERE result = 'missed' AND due_ms >= ? ORDER BY due_ms, id LIMIT ?");
    if (stmt == nullptr) return {};
    sqlite3_bind_int64(stmt, 1, since_ms);
    sqlite3_bind_int(stmt, 2, limit);
    return Rows(stmt);
  }

  // A missed run has start_ms 0, so max() falls back to its due time; a run due at 5000 and
  // started at 6000 counts at 6000. The expression must stay the same as in the index
  // runs_by_time, or SQLite can't use that index for the range and the order.
  void EachBetween(int64_t from_ms, int64_t to_ms,
                   const std::function<bool(const RunRow&)>& visit) override {
    sqlite3_stmt* stmt = Prepare(std::string("SELECT ") + kColumns +
                                 " FROM runs WHERE max(start_ms, due_ms) >= ? AND "
                                 "max(start_ms, due_ms) < ? ORDER BY max(start_ms, due_ms)");
    if (stmt == nullptr) return;
    sqlite3_bind_int64(stmt, 1, from_ms);
    sqlite3_bind_int64(stmt, 2, to_ms);
    // `visit` runs while the cached statement is still being stepped, so it must not call
    // EachBetween on this object: the inner call would share and reset the same statement.
    while (sqlite3_step(stmt) == SQLITE_ROW && visit(RowAt(stmt))) {
    }
    Reset(stmt);
  }

  // OFFSET ?2 skips the newest `keep` rows and lands on the highest id to remove. For ids 4, 3, 2,
  // 1 and keep 2 that is 2, so 2 and 1 qualify unless they are running. A job with no more than
  // `keep` rows has no such id, and coalesce gives -1, which is below the ids in use.
  std::vector<RunRow> PruneJob(const std::string& job, int keep) override {
    // Only the rows beyond the newest `keep` are visited, from the job's index.
    return Prune(
        "SELECT id, job, output FROM runs WHERE job = ?1 AND id <= coalesce("
        "(SELECT id FROM runs WHERE job = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2), -1) "
        "AND result != 'running'",
        [&](sqlite3_stmt* stmt) {
          BindText(stmt, 1, job);
          sqlite3_bind_int(stmt, 2, keep);
        });
  }

  // There is no ORDER BY, so when more than `limit` rows qualify it is up to SQLite which of them
  // go in this call.
  std::vector<RunRow> PruneBefore(int64_t before_ms, int limit) override {
    return Prune(
        "SELECT id, job, output FROM runs WHERE max(start_ms, due_ms) < ?1 AND result != 'running' "
        "LIMIT ?2",
        [&](sqlite3_stmt* stmt) {
          sqlite3_bind_int64(stmt, 1, before_ms);
          sqlite3_bind_int(stmt, 2, limit);
        });
  }

  std::optional<int64_t> Alive() override {
    sqlite3_stmt* stmt = Prepare("SELECT alive_ms FROM service WHERE id = 1");
    std::optional<int64_t> alive;
    if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) alive = sqlite3_column_int64(stmt, 0);
    Reset(stmt);
    return alive;
  }

  // The CHECK on the table allows just id 1, so REPLACE overwrites the one stamp and the table
  // never grows.
  bool SetAlive(int64_t at_ms) override {
    sqlite3_stmt* stmt = Prepare("INSERT OR REPLACE INTO service(id, alive_ms) VALUES(1, ?)");
    if (stmt == nullptr) return false;
    sqlite3_bind_int64(stmt, 1, at_ms);
    return StepDone(stmt);
  }

  std::string last_error() const override { return last_error_; }

 private:
  // The cache keeps ownership: callers reset a statement but must not finalize it. A statement
  // that fails to prepare is not stored, so the next call tries again.
  sqlite3_stmt* Prepare(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      last_error_ = sqlite3_errmsg(db_);
      return nullptr;
    }
    statements_[sql] = stmt;
    return stmt;
  }
  // A statement left in the middle of its rows keeps its read open, which holds back the WAL
  // checkpoint. Null is accepted, so methods can call this after a failed Prepare.
  static void Reset(sqlite3_stmt* stmt) {
    if (stmt == nullptr) return;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
  // The explicit length keeps text with zero bytes whole, and SQLITE_TRANSIENT makes SQLite copy
  // it, so `text` need not outlive the call.
  static void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // sqlite3_column_text must come before sqlite3_column_bytes, which then counts the bytes of that
  // same UTF-8 form. NULL becomes "".
  static std::string Text(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text),
                                         static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
  }
  // For statements that return no rows. The message is read before Reset, whose calls on the
  // connection could replace it.
  bool StepDone(sqlite3_stmt* stmt) {
    bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) last_error_ = sqlite3_errmsg(db_);
    Reset(stmt);
    return ok;
  }
  // Deletes the rows `select` (id, job, output) finds and returns them.
  template <typename Bind>
  std::vector<RunRow> Prune(const char* select, const Bind& bind) {
    sqlite3_stmt* stmt = Prepare(select);
    if (stmt == nullptr) return {};
    bind(stmt);
    std::vector<RunRow> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      rows.push_back(RunRow{.id = sqlite3_column_int64(stmt, 0), .job = Text(stmt, 1)});
      rows.back().output = Text(stmt, 2);
    }
    // The rows are collected and the read is ended before the first DELETE, so the table does not
    // change under an open SELECT.
    Reset(stmt);
    sqlite3_stmt* erase = Prepare("DELETE FROM runs WHERE id = ?");
    for (const RunRow& row : rows) {
      if (erase == nullptr) break;
      sqlite3_bind_int64(erase, 1, row.id);
      StepDone(erase);
    }
    return rows;
  }

  // Fits just the statements that select kColumns; Prune reads three columns and fills its rows
  // itself.
  static RunRow RowAt(sqlite3_stmt* stmt) {
    RunRow row;
    row.id = sqlite3_column_int64(stmt, 0);
    row.job = Text(stmt, 1);
    row.host = Text(stmt, 2);
    row.trigger = Text(stmt, 3);
    row.due_ms = sqlite3_column_int64(stmt, 4);
    row.start_ms = sqlite3_column_int64(stmt, 5);
    row.end_ms = sqlite3_column_int64(stmt, 6);
    row.duration_ms = sqlite3_column_int64(stmt, 7);
    // Without the type check a NULL would be read as exit code 0.
    if (sqlite3_column_type(stmt, 8) != SQLITE_NULL) row.exit_code = sqlite3_column_int64(stmt, 8);
    row.result = Text(stmt, 9);
    row.reason = Text(stmt, 10);
    row.retries = sqlite3_column_int(stmt, 11);
    row.output = Text(stmt, 12);
    return row;
  }

  std::vector<RunRow> Rows(sqlite3_stmt* stmt) {
    std::vector<RunRow> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) rows.push_back(RowAt(stmt));
    Reset(stmt);
    return rows;
  }

  // Owned, and closed by the destructor.
  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*> statements_;
  // Not cleared when a later statement succeeds, so it has meaning right after a failure.
  std::string last_error_;
};

}  // namespace

// The schema runs whatever `create` is; on a file that has its tables it changes nothing. Once
// `history` holds the connection, the early return closes it too. `error` must not be null.
std::unique_ptr<RunHistoryDatabase> RunHistoryDatabase::Open(const std::string& file, bool create,
                                                             std::string* error) {
  sqlite3* db = OpenSqliteFile(file, create, kBusyTimeoutMs, error);
  if (db == nullptr) return nullptr;
  auto history = std::make_unique<SqliteRunHistory>(db);
  if (!history->Exec(kSchema)) {
    *error = file + ": " + history->last_error();
    return nullptr;
  }
  return history;
}

}  // namespace vx
