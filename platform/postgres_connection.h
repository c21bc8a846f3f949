#ifndef VANTORIX_PLATFORM_POSTGRES_CONNECTION_H_
#define VANTORIX_PLATFORM_POSTGRES_CONNECTION_H_

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vx {

// What the users of PostgreSQL in platform/ share: a connection opened as
// store.conf describes it, and libpq's results and messages.
struct PgResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// A libpq message without its trailing newline.
std::string PgMessage(const char* message);

// Connects to `connection` (a connection string or URI) with the password
// file `password_file` ("" for PGPASSFILE or ~/.pgpass) and `defaults`
// (keyword, value), which the connection string may override. Null with the
// reason in `error` when it fails.
PGconn* PgConnect(const std::string& connection, const std::string& password_file,
                  const char* application_name,
                  const std::vector<std::pair<const char*, const char*>>& defaults,
                  std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_POSTGRES_CONNECTION_H_
