/*
 * Holds a group's advisory lock on a session that is opened at the first try. A try that finds the
 * lock taken keeps the session, so the next one needs no new connection. A failed query ends in
 * Release(), which drops session and flag together, so `held_` is true only while `conn_` is set.
 */
#include "platform/leader_lock.h"

#include <cstring>
#include <utility>

#include "platform/postgres_connection.h"

namespace vx {

LeaderLock::LeaderLock(std::string connection, std::string password_file, std::string group,
                       int stall_ms)
    : connection_(std::move(connection)),
      password_file_(std::move(password_file)),
      group_(std::move(group)),
      stall_ms_(stall_ms) {}

LeaderLock::~LeaderLock() { Release(); }

void LeaderLock::Release() {
  // PQfinish accepts null, so this may run twice or without a connection.
  PQfinish(conn_);
  conn_ = nullptr;
  held_ = false;
}

bool LeaderLock::Connect() {
  // A dead peer is noticed within about three seconds whichever side is quiet.
  conn_ = PgConnect(connection_, password_file_, "vantorix-leader",
                    {{"connect_timeout", "3"},
                     {"keepalives", "1"},
                     {"keepalives_idle", "1"},
                     {"keepalives_interval", "1"},
                     {"keepalives_count", "2"},
                     {"tcp_user_timeout", "3000"}},
                    &last_error_);
  if (conn_ == nullptr) return false;
  // PostgreSQL reads a bare number here as milliseconds; 0 would turn the timeout off.
  std::string stall = "SET idle_session_timeout = " + std::to_string(stall_ms_);
  PgResult set(PQexec(conn_, stall.c_str()));
  if (PQresultStatus(set.get()) != PGRES_COMMAND_OK) {
    // The message is read first, because Release() frees the connection that owns it.
    last_error_ = PgMessage(PQerrorMessage(conn_));
    Release();
    return false;
  }
  return true;
}

bool LeaderLock::TryAcquire() {
  // Session-level locks stack: asking again in the same session would succeed and add a second
  // hold, so a held lock is only checked.
  if (held_) return StillHeld();
  if (conn_ == nullptr && !Connect()) return false;
  const char* params[] = {group_.c_str()};
  // The first key sets the group locks apart from the hives' write locks.
  PgResult got(PQexecParams(conn_, "SELECT pg_try_advisory_lock(1448624714, hashtext($1))", 1,
                            nullptr, params, nullptr, nullptr, 0));
  if (PQresultStatus(got.get()) != PGRES_TUPLES_OK || PQntuples(got.get()) != 1) {
    last_error_ = PgMessage(PQerrorMessage(conn_));
    Release();
    return false;
  }
  held_ = std::strcmp(PQgetvalue(got.get(), 0, 0), "t") == 0;
  return held_;
}

bool LeaderLock::StillHeld() {
  if (!held_ || conn_ == nullptr) return false;
  // The query also restarts the server's idle count, which keeps a live holder below its stall
  // limit.
  PgResult ping(PQexec(conn_, "SELECT 1"));
  if (PQresultStatus(ping.get()) == PGRES_TUPLES_OK) return true;
  last_error_ = PgMessage(PQerrorMessage(conn_));
  Release();
  return false;
}

}  // namespace vx
