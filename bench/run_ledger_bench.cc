// What the run ledger adds to a start on a PostgreSQL store: the claim (one
// statement, committed without waiting for the server's disk), against the
// same insert committed synchronously, and the leader's checks of each pass
// (the lock's ping and the pass stamp). The server is the tests' own, on
// 127.0.0.1 with fsync off: a real server's disk adds its flush to the
// synchronous commit only.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/leader_lock.h"
#include "platform/postgres_connection.h"
#include "platform/run_ledger.h"
#include "testing/postgres_server.h"

namespace vx {
namespace {

PostgresServer* Server() {
  std::string why;
  bool missing = false;
  PostgresServer* server = SharedPostgresServer(&why, &missing);
  if (server == nullptr) std::fprintf(stderr, "no PostgreSQL server: %s\n", why.c_str());
  return server;
}

std::string Database(PostgresServer* server) {
  static std::string database;
  if (database.empty()) {
    std::string error;
    database = server->NewDatabase(&error);
  }
  return database;
}

void BM_ClaimDue(benchmark::State& state) {
  PostgresServer* server = Server();
  if (server == nullptr) return state.SkipWithError("no server");
  RunLedger ledger(server->ConnectionString(Database(server)), "", "bench-claim");
  Takeover taken;
  if (!ledger.TakeEpoch("bench", 0, &taken)) return state.SkipWithError("no epoch");
  int64_t due = int64_t{taken.epoch} << 40;
  for (auto _ : state) {
    ++due;
    if (ledger.ClaimDue("Job", due, due) != RunLedger::Claim::kClaimed) {
      return state.SkipWithError(ledger.last_error().c_str());
    }
  }
}
BENCHMARK(BM_ClaimDue)->UseRealTime();

// The same row inserted in a transaction that waits for the server's disk.
void BM_InsertSynchronous(benchmark::State& state) {
  PostgresServer* server = Server();
  if (server == nullptr) return state.SkipWithError("no server");
  std::string error;
  PGconn* conn = PgConnect(server->ConnectionString(Database(server)), "", "bench", {}, &error);
  if (conn == nullptr) return state.SkipWithError(error.c_str());
  PgResult made(PQexec(conn,
                       "CREATE TABLE IF NOT EXISTS bench_ledger(job_group bytea, job bytea, "
                       "due_ms bigint, PRIMARY KEY(job_group, job, due_ms))"));
  int64_t due = 0;
  for (auto _ : state) {
    std::string sql = "INSERT INTO bench_ledger VALUES ('g', 'Job', " + std::to_string(++due) +
                      ") ON CONFLICT DO NOTHING";
    PgResult inserted(PQexec(conn, sql.c_str()));
  }
  PgResult dropped(PQexec(conn, "DROP TABLE bench_ledger"));
  PQfinish(conn);
}
BENCHMARK(BM_InsertSynchronous)->UseRealTime();

void BM_PassStamp(benchmark::State& state) {
  PostgresServer* server = Server();
  if (server == nullptr) return state.SkipWithError("no server");
  RunLedger ledger(server->ConnectionString(Database(server)), "", "bench-stamp");
  Takeover taken;
  if (!ledger.TakeEpoch("bench", 0, &taken)) return state.SkipWithError("no epoch");
  int64_t now = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ledger.Alive(++now));
}
BENCHMARK(BM_PassStamp)->UseRealTime();

void BM_LockPing(benchmark::State& state) {
  PostgresServer* server = Server();
  if (server == nullptr) return state.SkipWithError("no server");
  LeaderLock lock(server->ConnectionString(Database(server)), "", "bench-lock", 60'000);
  if (!lock.TryAcquire()) return state.SkipWithError("no lock");
  for (auto _ : state) benchmark::DoNotOptimize(lock.StillHeld());
}
BENCHMARK(BM_LockPing)->UseRealTime();

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
