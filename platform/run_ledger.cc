/*
 * Records in PostgreSQL which due times a job group has started, so that two services do not start
 * the same one. TakeEpoch comes first: it raises the group's epoch and keeps it in epoch_, and
 * later claims, checks and stamps are matched against the stored epoch. Those three go through
 * Run, which turns a pair of counts into a Claim. GroupState and Claimed just read and need no
 * epoch. The methods that ask the server call Connect first, so a lost connection is replaced on
 * the next call.
 */
#include "platform/run_ledger.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/postgres_connection.h"

namespace vx {

// Outside the unnamed namespace because the header declares it for RunLedger::Run. `bytes` selects
// binary format for the parameter; otherwise it goes as text.
struct LedgerParam {
  std::string value;
  bool bytes;
};

namespace {

LedgerParam Bytes(const std::string& value) { return {value, true}; }
LedgerParam Number(int64_t value) { return {std::to_string(value), false}; }

// Made under an advisory lock (a first key of its own), so services opening
// a fresh database at once do not race on CREATE TABLE.
constexpr const char* kSchema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(1448624715, 0);"
    "CREATE TABLE IF NOT EXISTS vx_cluster_epochs("
    "  job_group bytea PRIMARY KEY,"
    "  epoch bigint NOT NULL,"
    "  host bytea NOT NULL,"
    "  alive_ms bigint);"
    "CREATE TABLE IF NOT EXISTS vx_run_ledger("
    "  job_group bytea NOT NULL,"
    "  job bytea NOT NULL,"
    "  due_ms bigint NOT NULL,"
    "  epoch bigint NOT NULL,"
    "  host bytea NOT NULL,"
    "  claimed_ms bigint NOT NULL,"
    "  PRIMARY KEY(job_group, job, due_ms));"
    "COMMIT";

// Claims commit without waiting for the server's disk (see run_ledger.h); a
// server that does not answer within a few seconds fails the claim rather
// than holding the pass.
constexpr const char* kSessionSettings =
    "SET synchronous_commit = off; SET statement_timeout = 5000;"
    "SET client_min_messages = warning";

// The previous row is read as the statement began: a stamp the old leader
// makes meanwhile only widens the new leader's look back.
constexpr const char* kTakeEpoch =
    "WITH old AS (SELECT epoch, host, alive_ms FROM vx_cluster_epochs"
    "             WHERE job_group = $1::bytea),"
    " bumped AS (INSERT INTO vx_cluster_epochs(job_group, epoch, host, alive_ms)"
    "            VALUES ($1::bytea, 1, $2::bytea, $3::bigint)"
    "            ON CONFLICT (job_group) DO UPDATE"
    "            SET epoch = vx_cluster_epochs.epoch + 1, host = EXCLUDED.host,"
    "                alive_ms = EXCLUDED.alive_ms"
    "            RETURNING epoch)"
    "SELECT (SELECT epoch FROM bumped)::text, (SELECT alive_ms FROM old)::text,"
    "       (SELECT host FROM old)";

// These answer with the count of the group's rows of our epoch (0: stale),
// then what they did (0: claimed before). The row of the group's epoch is
// held (FOR SHARE) while a claim is made.
constexpr const char* kClaim =
    "WITH mine AS (SELECT 1 FROM vx_cluster_epochs"
    "              WHERE job_group = $1::bytea AND epoch = $2::bigint FOR SHARE),"
    " claimed AS (INSERT INTO vx_run_ledger(job_group, job, due_ms, epoch, host, claimed_ms)"
    "             SELECT $1::bytea, $3::bytea, $4::bigint, $2::bigint, $5::bytea, $6::bigint"
    "             FROM mine ON CONFLICT DO NOTHING RETURNING 1)"
    "SELECT (SELECT count(*) FROM mine)::text, (SELECT count(*) FROM claimed)::text";

// The count appears twice to fit the two answers Run expects: 1, 1 reads as kClaimed and 0, 0 as
// kStale, and kTaken can't occur. No row is locked, so a takeover may follow right after the
// answer.
constexpr const char* kCheckEpoch =
    "SELECT count(*)::text, count(*)::text FROM vx_cluster_epochs"
    " WHERE job_group = $1::bytea AND epoch = $2::bigint";

// The epoch in the WHERE keeps a replaced leader from overwriting the stamp of its successor.
constexpr const char* kAlive =
    "WITH stamped AS (UPDATE vx_cluster_epochs SET alive_ms = $3::bigint"
    "                 WHERE job_group = $1::bytea AND epoch = $2::bigint RETURNING 1)"
    "SELECT count(*)::text, count(*)::text FROM stamped";

constexpr const char* kStamp =
    "SELECT epoch::text, alive_ms::text FROM vx_cluster_epochs WHERE job_group = $1::bytea";

// Not limited to one epoch, so a new leader also sees what earlier leaders claimed.
constexpr const char* kClaimed =
    "SELECT job, due_ms::text FROM vx_run_ledger"
    " WHERE job_group = $1::bytea AND due_ms BETWEEN $2::bigint AND $3::bigint";

// Names go as bytea in binary form, numbers as their text, and results come
// back in binary form: names byte for byte, numbers as text (cast in the SQL).
PGresult* Exec(PGconn* conn, const char* sql, const std::vector<LedgerParam>& params) {
  // The pointers refer to the strings in `params`, which stay in place until PQexecParams returns.
  std::vector<const char*> pointers;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const LedgerParam& param : params) {
    pointers.push_back(param.value.c_str());
    lengths.push_back(static_cast<int>(param.value.size()));
    formats.push_back(param.bytes ? 1 : 0);
  }
  // No parameter types are passed; the casts in the SQL, such as $1::bytea, settle them. The final
  // 1 asks for binary results.
  return PQexecParams(conn, sql, static_cast<int>(params.size()), nullptr, pointers.data(),
                      lengths.data(), formats.data(), 1);
}

// The length is needed because a bytea name may contain zero bytes. NULL comes back as "", so
// callers for whom that matters ask PQgetisnull first.
std::string Field(PGresult* result, int row, int column) {
  return std::string(PQgetvalue(result, row, column), PQgetlength(result, row, column));
}

}  // namespace

RunLedger::RunLedger(std::string connection, std::string password_file, std::string group)
    : connection_(std::move(connection)),
      password_file_(std::move(password_file)),
      group_(std::move(group)) {}

RunLedger::~RunLedger() { PQfinish(conn_); }

// libpq marks a connection bad once a call on it finds it broken, so a loss shows as one failed
// call and the next one reconnects. epoch_ survives that: a new connection goes on under the same
// epoch.
bool RunLedger::Connect() {
  if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK) return true;
  PQfinish(conn_);
  conn_ = PgConnect(connection_, password_file_, "vantorix-ledger",
                    {{"connect_timeout", "3"}, {"tcp_user_timeout", "3000"}}, &last_error_);
  if (conn_ == nullptr) return false;
  // The settings go first, so the statement timeout of 5000 ms also limits the wait for the
  // schema's advisory lock. PQexec stops at the first failing statement of the string and reports
  // that one.
  for (const char* sql : {kSessionSettings, kSchema}) {
    PgResult result(PQexec(conn_, sql));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
      // The message belongs to the connection and must be copied before PQfinish. Dropping the
      // connection makes the next call repeat both steps, so a half-prepared session is never
      // used.
      last_error_ = PgMessage(PQerrorMessage(conn_));
      PQfinish(conn_);
      conn_ = nullptr;
      return false;
    }
  }
  return true;
}

// A group without a row starts at epoch 1; one at 4 moves to 5.
bool RunLedger::TakeEpoch(const std::string& host, int64_t now_ms, Takeover* taken) {
  if (!Connect()) return false;
  PgResult result(Exec(conn_, kTakeEpoch, {Bytes(group_), Bytes(host), Number(now_ms)}));
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) {
    last_error_ = PgMessage(PQerrorMessage(conn_));
    return false;
  }
  // Host and epoch change just after the server has answered, so a failed takeover leaves the
  // earlier ones in force.
  host_ = host;
  epoch_ = std::strtoll(PQgetvalue(result.get(), 0, 0), nullptr, 10);
  *taken = Takeover{.epoch = epoch_, .previous_alive_ms = std::nullopt, .previous_host = ""};
  // NULL here means the group had no row before, or one without a stamp.
  if (!PQgetisnull(result.get(), 0, 1)) {
    taken->previous_alive_ms = std::strtoll(PQgetvalue(result.get(), 0, 1), nullptr, 10);
  }
  if (!PQgetisnull(result.get(), 0, 2)) taken->previous_host = Field(result.get(), 0, 2);
  return true;
}

RunLedger::Claim RunLedger::Run(const char* sql, const std::vector<LedgerParam>& params) {
  // Epochs in the table start at 1, so 0 means TakeEpoch has not succeeded yet, and the server
  // need not be asked.
  if (epoch_ == 0) return Claim::kStale;
  if (!Connect()) return Claim::kFailed;
  PgResult result(Exec(conn_, sql, params));
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) {
    last_error_ = PgMessage(PQerrorMessage(conn_));
    return Claim::kFailed;
  }
  // The epoch count is tested first because a stale claim inserts nothing either. 1, 1 is
  // kClaimed, 1, 0 is kTaken and 0, 0 is kStale.
  if (Field(result.get(), 0, 0) == "0") return Claim::kStale;
  return Field(result.get(), 0, 1) == "0" ? Claim::kTaken : Claim::kClaimed;
}

// The values follow $1 to $6 of kClaim. Repeating a successful claim gives kTaken, even for the
// same host, since the row is already there.
RunLedger::Claim RunLedger::ClaimDue(const std::string& job, int64_t due_ms, int64_t now_ms) {
  return Run(kClaim, {Bytes(group_), Number(epoch_), Bytes(job), Number(due_ms), Bytes(host_),
                      Number(now_ms)});
}

RunLedger::Claim RunLedger::CheckEpoch() {
  return Run(kCheckEpoch, {Bytes(group_), Number(epoch_)});
}

RunLedger::Claim RunLedger::Alive(int64_t now_ms) {
  return Run(kAlive, {Bytes(group_), Number(epoch_), Number(now_ms)});
}

bool RunLedger::GroupState(int64_t* epoch, std::optional<int64_t>* alive_ms) {
  if (!Connect()) return false;
  PgResult result(Exec(conn_, kStamp, {Bytes(group_)}));
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
    last_error_ = PgMessage(PQerrorMessage(conn_));
    return false;
  }
  *epoch = 0;
  // The outputs are written after the query has succeeded, so a false return leaves them
  // untouched. A group without a row is a success with epoch 0 and no stamp.
  alive_ms->reset();
  if (PQntuples(result.get()) != 1) return true;
  *epoch = std::strtoll(Field(result.get(), 0, 0).c_str(), nullptr, 10);
  if (!PQgetisnull(result.get(), 0, 1)) {
    *alive_ms = std::strtoll(Field(result.get(), 0, 1).c_str(), nullptr, 10);
  }
  return true;
}

// Adds to `claimed` without clearing it, so results of several ranges can be gathered in one set.
bool RunLedger::Claimed(int64_t from_ms, int64_t to_ms,
                        std::set<std::pair<std::string, int64_t>>* claimed) {
  if (!Connect()) return false;
  PgResult result(Exec(conn_, kClaimed, {Bytes(group_), Number(from_ms), Number(to_ms)}));
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
    last_error_ = PgMessage(PQerrorMessage(conn_));
    return false;
  }
  for (int row = 0; row < PQntuples(result.get()); ++row) {
    claimed->emplace(Field(result.get(), row, 0),
                     std::strtoll(Field(result.get(), row, 1).c_str(), nullptr, 10));
  }
  return true;
}

}  // namespace vx
