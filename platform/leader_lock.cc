#include "platform/leader_lock.h"

#include <libpq-fe.h>

#include <cstring>
#include <memory>

namespace vx {
namespace {

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string Trimmed(const char* message) {
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

LeaderLock::LeaderLock(std::string connection, std::string password_file, std::string group,
                       int stall_ms)
    : connection_(std::move(connection)),
      password_file_(std::move(password_file)),
      group_(std::move(group)),
      stall_ms_(stall_ms) {}

LeaderLock::~LeaderLock() { Release(); }

void LeaderLock::Release() {
  PQfinish(conn_);
  conn_ = nullptr;
  held_ = false;
}

bool LeaderLock::Connect() {
  // A dead peer is noticed within about three seconds whichever side is quiet.
  const char* keywords[] = {"connect_timeout",  "keepalives",
                            "keepalives_idle",  "keepalives_interval",
                            "keepalives_count", "tcp_user_timeout",
                            "dbname",           "fallback_application_name",
                            "passfile",         nullptr};
  const char* values[] = {"3",
                          "1",
                          "1",
                          "1",
                          "2",
                          "3000",
                          connection_.c_str(),
                          "vantorix-leader",
                          password_file_.empty() ? nullptr : password_file_.c_str(),
                          nullptr};
  if (password_file_.empty()) keywords[8] = nullptr;
  conn_ = PQconnectdbParams(keywords, values, 1);
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
    last_error_ = conn_ != nullptr ? Trimmed(PQerrorMessage(conn_)) : "out of memory";
    Release();
    return false;
  }
  std::string stall = "SET idle_session_timeout = " + std::to_string(stall_ms_);
  Result set(PQexec(conn_, stall.c_str()));
  if (PQresultStatus(set.get()) != PGRES_COMMAND_OK) {
    last_error_ = Trimmed(PQerrorMessage(conn_));
    Release();
    return false;
  }
  return true;
}

bool LeaderLock::TryAcquire() {
  if (held_) return StillHeld();
  if (conn_ == nullptr && !Connect()) return false;
  const char* params[] = {group_.c_str()};
  // The first key sets the group locks apart from the hives' write locks.
  Result got(PQexecParams(conn_, "SELECT pg_try_advisory_lock(1448624714, hashtext($1))", 1,
                          nullptr, params, nullptr, nullptr, 0));
  if (PQresultStatus(got.get()) != PGRES_TUPLES_OK || PQntuples(got.get()) != 1) {
    last_error_ = Trimmed(PQerrorMessage(conn_));
    Release();
    return false;
  }
  held_ = std::strcmp(PQgetvalue(got.get(), 0, 0), "t") == 0;
  return held_;
}

bool LeaderLock::StillHeld() {
  if (!held_ || conn_ == nullptr) return false;
  Result ping(PQexec(conn_, "SELECT 1"));
  if (PQresultStatus(ping.get()) == PGRES_TUPLES_OK) return true;
  last_error_ = Trimmed(PQerrorMessage(conn_));
  Release();
  return false;
}

}  // namespace vx
