#ifndef VANTORIX_TESTING_POSTGRES_SERVER_H_
#define VANTORIX_TESTING_POSTGRES_SERVER_H_

#include <sys/types.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace vx {

// A PostgreSQL server of a test's own: a fresh cluster made by initdb in a
// temporary folder, listening on a free port of 127.0.0.1 only (and a unix
// socket in that folder), run as `nobody` when the test runs as root, since
// the server refuses root. The superuser "vantorix" logs in over TCP with a
// random password kept in a 0600 password file, as a real installation would.
// Stopped (fast shutdown) and removed when the object goes away.
//
// The binaries come from $VX_PG_BINDIR, else the newest
// /usr/lib/postgresql/<version>/bin (Debian's postgresql package).
class PostgresServer {
 public:
  // Null with the reason in `why` when no server could be had; `missing` tells
  // whether that is because the binaries are not installed, the one case in
  // which a test may skip rather than fail.
  static std::unique_ptr<PostgresServer> Start(std::string* why, bool* missing);
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return postmaster_; }
  const std::string& data_dir() const { return data_dir_; }
  // The password file (libpq's format), readable by this process only.
  const std::string& password_file() const { return password_file_; }
  // "host=127.0.0.1 port=N user=vantorix dbname=<database> passfile=<file>".
  std::string ConnectionString(const std::string& database = "postgres") const;
  // The same as a URI without the password file: postgresql://vantorix@127.0.0.1:N/<database>.
  std::string Uri(const std::string& database = "postgres") const;
  // Runs SQL as the superuser through psql; false with psql's message in `error`.
  bool Run(const std::string& sql, std::string* error, const std::string& database = "postgres");
  // A fresh database of its own for a test ("test_1", "test_2", ...); "" with `error` on failure.
  std::string NewDatabase(std::string* error);

 private:
  PostgresServer() = default;
  bool Launch(std::string* why);

  TempDir dir_;
  std::string bin_dir_;
  std::string data_dir_;
  std::string password_file_;
  pid_t postmaster_ = -1;
  pid_t owner_ = -1;
  int port_ = 0;
  int databases_ = 0;
};

// One server for all the tests of a test program, started at the first call and
// stopped when the program exits; null (with `why` and `missing` as above) when
// it cannot be had.
PostgresServer* SharedPostgresServer(std::string* why, bool* missing);

}  // namespace vx

// Sets `server` to the shared server inside a test or its SetUp: the test is
// skipped when PostgreSQL is not installed and fails when it would not start.
#define VX_NEED_POSTGRES_SERVER(server)                            \
  do {                                                             \
    std::string vx_why;                                            \
    bool vx_missing = false;                                       \
    (server) = ::vx::SharedPostgresServer(&vx_why, &vx_missing);   \
    if ((server) == nullptr && vx_missing) GTEST_SKIP() << vx_why; \
    ASSERT_NE((server), nullptr) << vx_why;                        \
  } while (false)

// The same, and sets `database` to a fresh database of that server.
#define VX_NEED_POSTGRES_DATABASE(server, database) \
  do {                                              \
    VX_NEED_POSTGRES_SERVER(server);                \
    std::string vx_error;                           \
    (database) = (server)->NewDatabase(&vx_error);  \
    ASSERT_NE((database), "") << vx_error;          \
  } while (false)

#endif  // VANTORIX_TESTING_POSTGRES_SERVER_H_
