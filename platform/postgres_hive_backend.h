#ifndef VANTORIX_PLATFORM_POSTGRES_HIVE_BACKEND_H_
#define VANTORIX_PLATFORM_POSTGRES_HIVE_BACKEND_H_

#include <memory>
#include <string>

#include "platform/hive_backend.h"

namespace vx {

// Opens the hive named `hive` ("HKEY_LOCAL_MACHINE") in the PostgreSQL
// database that `connection` (a libpq connection string or URI) names. One
// database holds every hive of one home, in three tables of its own
// (vx_hive_keys, vx_hive_values, vx_hive_changes) made on first use. With
// `create` a missing hive is created; without it a missing hive fails. On
// failure returns null and sets `error`. The password comes from the libpq
// password file `password_file`, or when that is "" from PGPASSFILE or
// ~/.pgpass, never from the caller.
//
// Names and data are bytea, compared byte by byte, so every value comes back
// as it was written and a key's subtree is one range of the (hive, folded
// path) index, as with SQLite. Begin(kWrite) takes a transaction-level
// advisory lock of the hive: writers queue behind it as behind SQLite's write
// lock, and under READ COMMITTED the holder reads what the previous writer
// committed, so no write transaction ever fails on a serialization conflict.
// Begin(kRead) is REPEATABLE READ (one snapshot); its first write takes the
// lock. Every commit that wrote bumps the hive's row in vx_hive_changes; the
// change counter is that row less this connection's own bumps. A commit is
// durable when it returns (the server's synchronous commit), so Sync has
// nothing left to do. A lost connection is opened again at the next statement
// outside a transaction.
std::unique_ptr<HiveBackend> OpenPostgresHive(const std::string& connection,
                                              const std::string& password_file,
                                              const std::string& hive, bool create,
                                              std::string* error);

// The error of OpenPostgresHive (without `create`) for a hive the database
// does not hold.
inline constexpr char kNoSuchHive[] = "no such hive";

// Whether the connection string or URI carries a password; true as well, with
// libpq's reason in `why`, when it cannot be read at all.
bool ConnectionHoldsPassword(const std::string& connection, std::string* why);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_POSTGRES_HIVE_BACKEND_H_
