/*
 * Keeps a registry hive in PostgreSQL: keys are rows found by lowercased path, values hang off
 * them, and a counter row per hive shows commits to other connections. OpenPostgresHive connects,
 * then Setup makes the tables and creates or checks the hive's root row. Later statements go
 * through Run, which reopens a lost connection only outside a transaction. Writers first pass
 * BeforeWrite, which demands a transaction, takes the hive's lock once and sets wrote_; Commit
 * then bumps the counter, and ChangeCounter subtracts this connection's own bumps.
 */
#include "platform/postgres_hive_backend.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "platform/key_levels.h"
#include "platform/postgres_connection.h"

namespace vx {
namespace {

// Made under an advisory lock, so two processes opening a fresh database at
// once do not race on CREATE TABLE.
constexpr const char* kSchema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(1448624712, 0);"
    "CREATE TABLE IF NOT EXISTS vx_hive_keys("
    "  id bigserial PRIMARY KEY,"
    "  hive text NOT NULL,"
    "  parent bigint,"
    "  name bytea NOT NULL,"
    "  lpath bytea NOT NULL,"
    "  UNIQUE(hive, lpath));"
    "CREATE INDEX IF NOT EXISTS vx_hive_keys_by_parent ON vx_hive_keys(parent);"
    "CREATE TABLE IF NOT EXISTS vx_hive_values("
    "  key_id bigint NOT NULL REFERENCES vx_hive_keys(id) ON DELETE CASCADE,"
    "  lname bytea NOT NULL,"
    "  name bytea NOT NULL,"
    "  type bigint NOT NULL,"
    "  data bytea NOT NULL,"
    "  PRIMARY KEY(key_id, lname));"
    "CREATE TABLE IF NOT EXISTS vx_hive_changes(hive text PRIMARY KEY, counter bigint NOT NULL);"
    "COMMIT";

// The first key of the advisory locks of the hives' writers (the second is
// the hive's hash); other locks of ours use other first keys.
constexpr const char* kWriteLock = "SELECT pg_advisory_xact_lock(1448624713, hashtext($1))";

// A writer that waits longer than this for another's transaction fails its
// write rather than hanging the service, as with SQLite's busy timeout.
constexpr const char* kSessionSettings = "SET lock_timeout = '10s'";

// A statement parameter: bytes sent as they are (bytea) or as text.
struct Param {
  // Not owned: binary values reach libpq by pointer without a copy, so the bytes must live until
  // Run returns.
  std::string_view value;
  bool binary = true;
};

Param Text(std::string_view text) { return Param{text, false}; }

// One object is one server session. It owns the connection from construction on and closes it when
// destroyed, also after a failed Setup.
class PostgresHiveBackend : public HiveBackend {
 public:
  PostgresHiveBackend(PGconn* conn, std::string hive) : conn_(conn), hive_(std::move(hive)) {}
  ~PostgresHiveBackend() override { PQfinish(conn_); }

  bool Setup(bool create);

  bool ReadKey(std::string_view folded_path, bool* exists, std::vector<RegValue>* values) override;
  std::vector<std::string> ListSubkeys(std::string_view folded_path) override;
  bool CreateKey(const std::vector<std::string>& levels) override;
  bool WriteValue(std::string_view folded_path, const RegValue& value) override;
  bool DeleteValue(std::string_view folded_path, std::string_view folded_name) override;
  bool DeleteTree(std::string_view folded_path) override;
  bool Begin(Transaction kind) override;
  bool Commit() override;
  void Rollback() override;
  bool Sync() override { return true; }
  std::optional<int64_t> ChangeCounter() override;
  const std::string& last_error() const override { return last_error_; }

 private:
  // Runs one statement with results in binary; null (and last_error_) when it
  // failed. Outside a transaction a broken connection is opened again once.
  PgResult Run(const char* sql, std::initializer_list<Param> params = {});
  // Success means the statement ran, not that it touched a row: deleting an absent value returns
  // true.
  bool Exec(const char* sql, std::initializer_list<Param> params = {}) {
    return Run(sql, params) != nullptr;
  }
  // Takes the hive's write lock unless held; false outside a transaction.
  bool BeforeWrite();
  bool Reconnect();

  PGconn* conn_;
  std::string hive_;
  bool in_transaction_ = false;
  // Holds for the current transaction only, since the server drops the lock at its end; Begin
  // clears it.
  bool locked_ = false;
  // Set by BeforeWrite before the statement itself runs, so a transaction begun with kWrite bumps
  // the counter on commit even if nothing was changed.
  bool wrote_ = false;
  // How often this connection's commits bumped the change counter.
  int64_t own_bumps_ = 0;
  std::string last_error_;
};

// The length is passed explicitly because bytea may contain zero bytes, at which a plain C string
// would stop.
std::string Bytes(const PGresult* result, int row, int column) {
  return std::string(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

// A bigint column of a binary result: eight bytes, most significant first.
int64_t Int(const PGresult* result, int row, int column) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result, row, column));
  // Each step shifts the earlier bytes up by eight bits: a column ending in 01 02 gives 1, then 1
  // * 256 + 2 = 258. A NULL has length 0 and yields 0.
  uint64_t number = 0;
  for (int i = 0; i < 8 && i < PQgetlength(result, row, column); ++i)
    number = number << 8 | bytes[i];
  return static_cast<int64_t>(number);
}

PgResult PostgresHiveBackend::Run(const char* sql, std::initializer_list<Param> params) {
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  // A zero-length bytea must still be sent as bytes, not as NULL.
  static const char kEmpty[] = "";
  std::vector<std::string> texts;
  // Without the reserve a growing vector would move its strings, and the c_str() pointers already
  // stored in values could dangle.
  texts.reserve(params.size());
  for (const Param& param : params) {
    if (param.binary) {
      values.push_back(param.value.empty() ? kEmpty : param.value.data());
    } else {
      // libpq ignores the length of text parameters and reads up to a terminating zero, which a
      // string_view does not promise; hence the copy.
      values.push_back(texts.emplace_back(param.value).c_str());
    }
    lengths.push_back(static_cast<int>(param.value.size()));
    formats.push_back(param.binary ? 1 : 0);
  }
  for (int attempt = 0;; ++attempt) {
    // Parameter types are left to the server to infer. The last argument asks for binary results,
    // which Bytes and Int rely on.
    PgResult result(PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr,
                                 values.data(), lengths.data(), formats.data(), 1));
    ExecStatusType status = PQresultStatus(result.get());
    // A null result, as when memory runs out, has the status PGRES_FATAL_ERROR and so takes the
    // error path too.
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    last_error_ = PgMessage(PQerrorMessage(conn_));
    // At most one retry, and only for a broken connection. Inside a transaction a retry would run
    // in a new session that lacks the earlier statements and the lock, so the caller gets the
    // failure instead.
    if (attempt > 0 || in_transaction_ || PQstatus(conn_) != CONNECTION_BAD || !Reconnect()) {
      return nullptr;
    }
  }
}

bool PostgresHiveBackend::Reconnect() {
  // Reconnects with the original parameters and keeps the same PGconn, so conn_ stays valid.
  PQreset(conn_);
  if (PQstatus(conn_) != CONNECTION_OK) {
    last_error_ = PgMessage(PQerrorMessage(conn_));
    return false;
  }
  // Settings end with the old session; without this, writers on the new one would wait for locks
  // without the limit.
  PgResult settings(PQexec(conn_, kSessionSettings));
  return PQresultStatus(settings.get()) == PGRES_COMMAND_OK;
}

bool PostgresHiveBackend::Setup(bool create) {
  // Uses PQexec because kSchema holds several statements, while PQexecParams, which Run uses,
  // accepts just one.
  PgResult schema(PQexec(conn_, kSchema));
  if (PQresultStatus(schema.get()) != PGRES_COMMAND_OK) {
    last_error_ = PgMessage(PQerrorMessage(conn_));
    return false;
  }
  if (!Exec(kSessionSettings)) return false;
  if (create) {
    // The root is the row with an empty lpath and no parent. Skipping conflicts lets an existing
    // hive be opened with create, leaving its keys and counter as they are.
    return Exec(
               "INSERT INTO vx_hive_keys(hive, parent, name, lpath) "
               "VALUES($1, NULL, ''::bytea, ''::bytea) ON CONFLICT DO NOTHING",
               {Text(hive_)}) &&
           Exec("INSERT INTO vx_hive_changes(hive, counter) VALUES($1, 0) ON CONFLICT DO NOTHING",
                {Text(hive_)});
  }
  // Without create, the root row alone decides whether the hive exists.
  PgResult root =
      Run("SELECT 1 FROM vx_hive_keys WHERE hive = $1 AND lpath = ''::bytea", {Text(hive_)});
  if (root == nullptr) return false;
  if (PQntuples(root.get()) == 0) {
    last_error_ = kNoSuchHive;
    return false;
  }
  return true;
}

bool PostgresHiveBackend::ReadKey(std::string_view folded_path, bool* exists,
                                  std::vector<RegValue>* values) {
  // One row with NULLs is a key without values; no row, a missing key.
  PgResult rows =
      Run("SELECT v.name, v.type, v.data FROM vx_hive_keys k LEFT JOIN vx_hive_values v "
          "ON v.key_id = k.id WHERE k.hive = $1 AND k.lpath = $2 ORDER BY v.lname",
          {Text(hive_), {folded_path}});
  // On failure both outputs stay untouched, so they mean something only after a true result.
  if (rows == nullptr) return false;
  *exists = PQntuples(rows.get()) > 0;
  values->clear();
  for (int row = 0; row < PQntuples(rows.get()); ++row) {
    // The name column is NOT NULL, so a NULL here can only come from the LEFT JOIN finding no
    // value.
    if (PQgetisnull(rows.get(), row, 0)) continue;
    values->push_back(RegValue{Bytes(rows.get(), row, 0),
                               static_cast<uint32_t>(Int(rows.get(), row, 1)),
                               Bytes(rows.get(), row, 2)});
  }
  return true;
}

std::vector<std::string> PostgresHiveBackend::ListSubkeys(std::string_view folded_path) {
  std::vector<std::string> names;
  PgResult rows =
      Run("SELECT c.name FROM vx_hive_keys p JOIN vx_hive_keys c ON c.parent = p.id "
          "WHERE p.hive = $1 AND p.lpath = $2",
          {Text(hive_), {folded_path}});
  // A failed query gives the same empty list as a key without subkeys; last_error_ has the reason.
  if (rows == nullptr) return names;
  for (int row = 0; row < PQntuples(rows.get()); ++row) names.push_back(Bytes(rows.get(), row, 0));
  // The query asks for no order, so the names are sorted here.
  std::sort(names.begin(), names.end(), RegistryNameLess);
  return names;
}

bool PostgresHiveBackend::BeforeWrite() {
  if (!in_transaction_) {
    last_error_ = "a write outside a transaction";
    return false;
  }
  // Waits for another writer of this hive to finish, up to lock_timeout. Later writes in the same
  // transaction skip the round trip.
  if (!locked_ && !Exec(kWriteLock, {Text(hive_)})) return false;
  locked_ = true;
  wrote_ = true;
  return true;
}

bool PostgresHiveBackend::CreateKey(const std::vector<std::string>& levels) {
  if (!BeforeWrite()) return false;
  // lpath holds the lowercased path and makes lookups ignore ASCII case; the name column keeps the
  // spelling given.
  std::string path = ToLowerAscii(JoinKeyLevels(levels, levels.size()));
  // Most writes go to a key that exists: one lookup instead of an insert per level.
  PgResult found =
      Run("SELECT 1 FROM vx_hive_keys WHERE hive = $1 AND lpath = $2", {Text(hive_), {path}});
  if (found == nullptr) return false;
  if (PQntuples(found.get()) > 0) return true;
  // Parents come first, because each insert takes its parent's id from the row of the level above.
  // For A\B the first round adds "a" under the root, the second "a\b" under "a". Levels that exist
  // hit the conflict and keep their id and spelling.
  for (size_t depth = 1; depth <= levels.size(); ++depth) {
    std::string parent = ToLowerAscii(JoinKeyLevels(levels, depth - 1));
    std::string own = ToLowerAscii(JoinKeyLevels(levels, depth));
    if (!Exec("INSERT INTO vx_hive_keys(hive, parent, name, lpath) "
              "SELECT hive, id, $3, $4 FROM vx_hive_keys WHERE hive = $1 AND lpath = $2 "
              "ON CONFLICT (hive, lpath) DO NOTHING",
              {Text(hive_), {parent}, {levels[depth - 1]}, {own}})) {
      return false;
    }
  }
  return true;
}

bool PostgresHiveBackend::WriteValue(std::string_view folded_path, const RegValue& value) {
  if (!BeforeWrite()) return false;
  // The folded name is the conflict key, and an update changes only type and data: writing "PATH"
  // over "Path" keeps the name "Path". The key must exist already; for a missing one the SELECT
  // yields no row and nothing is stored.
  std::string folded_name = ToLowerAscii(value.name);
  // Sent as decimal text and cast to bigint, as a binary bigint would have to be eight bytes in
  // network order. An integer column could not hold unsigned types above 2147483647.
  std::string type = std::to_string(value.type);
  return Exec(
      "INSERT INTO vx_hive_values(key_id, lname, name, type, data) "
      "SELECT id, $3, $4, $5::bigint, $6 FROM vx_hive_keys WHERE hive = $1 AND lpath = $2 "
      "ON CONFLICT (key_id, lname) DO UPDATE SET type = excluded.type, data = excluded.data",
      {Text(hive_), {folded_path}, {folded_name}, {value.name}, Text(type), {value.data}});
}

bool PostgresHiveBackend::DeleteValue(std::string_view folded_path, std::string_view folded_name) {
  return BeforeWrite() && Exec(
                              "DELETE FROM vx_hive_values WHERE lname = $3 AND key_id = "
                              "(SELECT id FROM vx_hive_keys WHERE hive = $1 AND lpath = $2)",
                              {Text(hive_), {folded_path}, {folded_name}});
}

bool PostgresHiveBackend::DeleteTree(std::string_view folded_path) {
  if (!BeforeWrite()) return false;
  // The hive root itself is never removed, only emptied; values go with their keys.
  if (folded_path.empty()) {
    // Removing the keys takes their values along by cascade, but the root row stays, so its own
    // values need the second statement.
    return Exec("DELETE FROM vx_hive_keys WHERE hive = $1 AND lpath <> ''::bytea", {Text(hive_)}) &&
           Exec(
               "DELETE FROM vx_hive_values WHERE key_id = "
               "(SELECT id FROM vx_hive_keys WHERE hive = $1 AND lpath = ''::bytea)",
               {Text(hive_)});
  }
  // Every descendant of P has a folded path in [P + "\", P + "]"), "]" following "\".
  std::string low = std::string(folded_path) + "\\";
  // For "a" the range runs from "a\" up to "a]". It holds "a\b" but not the sibling "ab", since
  // "b" sorts after "]"; a plain prefix match would delete that as well.
  std::string high = std::string(folded_path) + "]";
  return Exec(
      "DELETE FROM vx_hive_keys WHERE hive = $1 AND (lpath = $2 OR (lpath >= $3 AND lpath < $4))",
      {Text(hive_), {folded_path}, {low}, {high}});
}

bool PostgresHiveBackend::Begin(Transaction kind) {
  // No transaction is open yet, so Run may reconnect here without losing anything.
  if (!Exec(kind == Transaction::kWrite ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ")) {
    return false;
  }
  // Must be set before BeforeWrite, which refuses to work otherwise, and before Rollback, which
  // sends ROLLBACK only if a transaction is marked open.
  in_transaction_ = true;
  locked_ = false;
  wrote_ = false;
  if (kind == Transaction::kWrite && !BeforeWrite()) {
    Rollback();
    return false;
  }
  return true;
}

bool PostgresHiveBackend::Commit() {
  // The bump belongs to the same transaction as the data, so other connections see both or
  // neither. If it fails, the transaction is still open and the caller has to call Rollback.
  if (wrote_ &&
      !Exec("UPDATE vx_hive_changes SET counter = counter + 1 WHERE hive = $1", {Text(hive_)})) {
    return false;
  }
  // in_transaction_ is still true, so Run will not repeat COMMIT on a new connection, which would
  // know nothing of this transaction.
  PgResult done = Run("COMMIT");
  // A transaction that failed earlier answers COMMIT with ROLLBACK, not an error.
  bool committed = done != nullptr && std::strcmp(PQcmdStatus(done.get()), "COMMIT") == 0;
  if (done != nullptr && !committed) last_error_ = "the transaction was rolled back";
  in_transaction_ = false;
  // Counted only once the server confirmed the commit; counting a rolled-back bump would make
  // ChangeCounter too low.
  if (committed && wrote_) ++own_bumps_;
  return committed;
}

void PostgresHiveBackend::Rollback() {
  // Kept because a failing ROLLBACK would overwrite the error that made the caller give up.
  std::string error = last_error_;
  bool was_open = in_transaction_;
  // Cleared first so that Run may reopen a broken connection. The server ends the old transaction
  // with its session, so nothing remains to undo there.
  in_transaction_ = false;
  if (was_open) Exec("ROLLBACK");
  last_error_ = error;
}

std::optional<int64_t> PostgresHiveBackend::ChangeCounter() {
  PgResult row = Run("SELECT counter FROM vx_hive_changes WHERE hive = $1", {Text(hive_)});
  if (row == nullptr || PQntuples(row.get()) != 1) {
    if (row != nullptr) last_error_ = "no change counter";
    return std::nullopt;
  }
  // With a stored counter of 12 and 5 own bumps the answer is 7. Another own commit gives 13 - 6,
  // still 7, while one by another connection gives 8.
  return Int(row.get(), 0, 0) - own_bumps_;
}

}  // namespace

std::unique_ptr<HiveBackend> OpenPostgresHive(const std::string& connection,
                                              const std::string& password_file,
                                              const std::string& hive, bool create,
                                              std::string* error) {
  // The timeout, in seconds, is passed as a default, so the connection string may set another.
  PGconn* conn =
      PgConnect(connection, password_file, "vantorix", {{"connect_timeout", "10"}}, error);
  if (conn == nullptr) {
    *error = hive + ": " + *error;
    return nullptr;
  }
  // The server's notices ("relation already exists, skipping") are no one's business.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  // The backend now owns conn, so the failure return below closes it through the destructor.
  auto backend = std::make_unique<PostgresHiveBackend>(conn, hive);
  if (!backend->Setup(create)) {
    *error = hive + ": " + backend->last_error();
    return nullptr;
  }
  return backend;
}

bool ConnectionHoldsPassword(const std::string& connection, std::string* why) {
  char* message = nullptr;
  // Only parses, without connecting. Options the string does not mention have no value here, so a
  // password from the environment is not noticed.
  PQconninfoOption* options = PQconninfoParse(connection.c_str(), &message);
  if (options == nullptr) {
    *why = message != nullptr ? PgMessage(message) : "out of memory";
    // libpq allocated the message, so libpq must free it, after PgMessage has made its copy.
    PQfreemem(message);
    return true;
  }
  bool holds = false;
  for (PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
    // An empty password counts as none.
    if (std::strcmp(option->keyword, "password") == 0 && option->val != nullptr &&
        *option->val != '\0') {
      holds = true;
    }
  }
  PQconninfoFree(options);
  return holds;
}

}  // namespace vx
