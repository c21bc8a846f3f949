/*
 * Prepares a home whose store configuration points at a new database on the given PostgreSQL
 * server, then edits the cluster member rows in that database. Make has to succeed first, because
 * it records the server and the database name that Announce and Silence use.
 */
#include "testing/shared_store_home.h"

#include "platform/postgres_connection.h"
#include "platform/store_config.h"

namespace vx {

bool SharedStoreHome::Make(PostgresServer* server, const std::string& home, std::string* error) {
  server_ = server;
  database_ = server->NewDatabase(error);
  if (database_.empty()) return false;
  StoreConfig config{StoreConfig::Backend::kPostgresql, server->Uri(database_),
                     server->password_file()};
  return WriteStoreConfig(home, config, error);
}

bool SharedStoreHome::Announce(const std::string& group, const std::vector<ClusterMember>& members,
                               std::string* error) {
  PGconn* conn = PgConnect(server_->ConnectionString(database_), "", "test", {}, error);
  if (conn == nullptr) return false;
  bool announced = true;
  for (const ClusterMember& member : members) {
    // Once one announcement fails, the short circuit skips the remaining members, so no later call
    // can overwrite the reason in `error`.
    announced = announced && AnnounceMember(conn, group, member, error);
  }
  PQfinish(conn);
  return announced;
}

bool SharedStoreHome::Silence(const std::string& host, const std::string& age, std::string* error) {
  // Only the tests' own literals reach this statement.
  return server_->Run("UPDATE vx_cluster_members SET seen = now() - interval '" + age +
                          "' WHERE host = '" + host + "'",
                      error, database_);
}

}  // namespace vx
