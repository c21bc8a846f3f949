#ifndef VANTORIX_PLATFORM_STORE_CONFIG_H_
#define VANTORIX_PLATFORM_STORE_CONFIG_H_

#include <string>

namespace vx {

// Where a home keeps its hives, from the bootstrap file "<home>/store.conf":
//
//   # comments and blank lines are ignored
//   backend = postgresql
//   connection = host=db1.example port=5432 dbname=vantorix user=vxsvc
//   password_file = /etc/vantorix/pgpass
//
// Without the file the hives are SQLite files in the home. `connection` is a
// libpq connection string or postgresql:// URI. The password is never in this
// file nor on a command line: it comes from `password_file` (libpq's
// host:port:db:user:password lines) or from PGPASSFILE / ~/.pgpass, and such a
// file must be private to its owner (no group or other bits in its mode).
struct StoreConfig {
  enum class Backend { kSqlite, kPostgresql };
  Backend backend = Backend::kSqlite;
  std::string connection;
  std::string password_file;
};

std::string StoreConfigFile(const std::string& home);

// False with the reason in `error` when the file is there but unusable: an
// unknown backend or key, no connection for PostgreSQL, a password in the file
// or in its connection, a password file that others may read.
bool ReadStoreConfig(const std::string& home, StoreConfig* config, std::string* error);

// Checks `config` by the same rules and writes it whole in place of the old file.
bool WriteStoreConfig(const std::string& home, const StoreConfig& config, std::string* error);

// The same rules for a configuration made otherwise (a command line).
bool CheckStoreConfig(const StoreConfig& config, std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_STORE_CONFIG_H_
