#include "platform/cluster_members.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

#include "platform/postgres_connection.h"

namespace vx {
namespace {

// Made under the schema lock the hives take too (another second key), so two
// services starting at once on a fresh database do not race on CREATE TABLE,
// and without the server's "already exists" notice on the caller's connection.
constexpr const char* kSchema =
    "BEGIN;"
    "SET LOCAL client_min_messages = warning;"
    "SELECT pg_advisory_xact_lock(1448624712, 1);"
    "CREATE TABLE IF NOT EXISTS vx_cluster_members("
    "  job_group text NOT NULL,"
    "  host text NOT NULL,"
    "  pid integer NOT NULL,"
    "  role text NOT NULL,"
    "  epoch bigint NOT NULL,"
    "  since timestamptz NOT NULL,"
    "  seen timestamptz NOT NULL,"
    "  PRIMARY KEY(job_group, host));"
    "COMMIT";

// `since` starts again when the role or the process changes, or when the
// member had been gone; rows of hosts gone for a week (renamed or retired
// machines) are dropped so the table does not keep them for ever.
constexpr const char* kAnnounce =
    "WITH pruned AS ("
    "  DELETE FROM vx_cluster_members"
    "  WHERE job_group = $1 AND host <> $2 AND seen < now() - interval '7 days')"
    "INSERT INTO vx_cluster_members AS m(job_group, host, pid, role, epoch, since, seen) "
    "VALUES($1, $2, $3::integer, $4, $5::bigint, now(), now()) "
    "ON CONFLICT (job_group, host) DO UPDATE SET"
    "  pid = excluded.pid, role = excluded.role, epoch = excluded.epoch, seen = now(),"
    "  since = CASE WHEN m.role = excluded.role AND m.pid = excluded.pid"
    "    AND m.seen >= now() - $6::bigint * interval '1 millisecond'"
    "    THEN m.since ELSE now() END";

constexpr const char* kRead =
    "SELECT host, pid, role, epoch,"
    "  floor(extract(epoch FROM since))::bigint,"
    "  floor(extract(epoch FROM seen))::bigint,"
    "  floor(extract(epoch FROM now() - seen) * 1000)::bigint "
    "FROM vx_cluster_members WHERE job_group = $1 "
    "ORDER BY now() - seen > $2::bigint * interval '1 millisecond', role <> 'active', host";

bool Failed(const PGresult* result, ExecStatusType want) { return PQresultStatus(result) != want; }

bool NoTable(const PGresult* result) {
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  return state != nullptr && std::strcmp(state, "42P01") == 0;
}

bool MakeTable(PGconn* conn, std::string* error) {
  PgResult schema(PQexec(conn, kSchema));
  if (!Failed(schema.get(), PGRES_COMMAND_OK)) return true;
  *error = PgMessage(PQerrorMessage(conn));
  // A failure inside the block leaves it open.
  PgResult rollback(PQexec(conn, "ROLLBACK"));
  return false;
}

int64_t Number(const PGresult* result, int row, int column) {
  return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

}  // namespace

bool AnnounceMember(PGconn* conn, const std::string& job_group, const ClusterMember& me,
                    std::string* error) {
  std::string pid = std::to_string(me.pid);
  std::string epoch = std::to_string(me.epoch);
  std::string gone = std::to_string(kMemberGoneMs);
  const char* params[] = {job_group.c_str(), me.host.c_str(), pid.c_str(),
                          me.role.c_str(),   epoch.c_str(),   gone.c_str()};
  for (int attempt = 0;; ++attempt) {
    PgResult done(PQexecParams(conn, kAnnounce, 6, nullptr, params, nullptr, nullptr, 0));
    if (!Failed(done.get(), PGRES_COMMAND_OK)) return true;
    if (attempt > 0 || !NoTable(done.get())) {
      *error = PgMessage(PQerrorMessage(conn));
      return false;
    }
    if (!MakeTable(conn, error)) return false;
  }
}

bool ReadMembers(PGconn* conn, const std::string& job_group, std::vector<ClusterMember>* members,
                 std::string* error) {
  members->clear();
  std::string gone = std::to_string(kMemberGoneMs);
  const char* params[] = {job_group.c_str(), gone.c_str()};
  PgResult rows(PQexecParams(conn, kRead, 2, nullptr, params, nullptr, nullptr, 0));
  // No table yet: no service of the database has announced itself.
  if (NoTable(rows.get())) return true;
  if (Failed(rows.get(), PGRES_TUPLES_OK)) {
    *error = PgMessage(PQerrorMessage(conn));
    return false;
  }
  for (int row = 0; row < PQntuples(rows.get()); ++row) {
    ClusterMember& member = members->emplace_back();
    member.host = PQgetvalue(rows.get(), row, 0);
    member.pid = static_cast<int>(Number(rows.get(), row, 1));
    member.role = PQgetvalue(rows.get(), row, 2);
    member.epoch = Number(rows.get(), row, 3);
    member.since = Number(rows.get(), row, 4);
    member.seen = Number(rows.get(), row, 5);
    member.seen_age_ms = Number(rows.get(), row, 6);
    member.gone = member.seen_age_ms > kMemberGoneMs;
  }
  return true;
}

bool ReadStoreMembers(const StoreConfig& config, const std::string& job_group,
                      std::vector<ClusterMember>* members, std::string* error) {
  // A server that does not answer must not hang a status page for long.
  PGconn* conn = PgConnect(config.connection, config.password_file, "vantorix-status",
                           {{"connect_timeout", "3"}}, error);
  if (conn == nullptr) return false;
  bool read = ReadMembers(conn, job_group, members, error);
  PQfinish(conn);
  return read;
}

}  // namespace vx
