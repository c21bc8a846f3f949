#ifndef VANTORIX_TESTING_SERVICE_GROUP_H_
#define VANTORIX_TESTING_SERVICE_GROUP_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/child_process.h"
#include "testing/postgres_server.h"
#include "testing/temp_dir.h"

struct pg_conn;

namespace vx {

// The group's leader as the run ledger shows it.
struct GroupLeader {
  std::string host;
  int64_t epoch = 0;
  // Its last pass, by its clock (the takeover's own stamp at first).
  int64_t alive_ms = 0;
};

// vxsvc processes of the job group "Default", each with a home of its own
// whose store.conf names one database of a test's PostgreSQL server, named
// "host-0", "host-1", ... (--host-name). For tests and benchmarks.
class ServiceGroup {
 public:
  // `vxsvc` is the program to run. ok() tells whether the homes were made.
  ServiceGroup(PostgresServer* server, std::string database, int count, std::string vxsvc);
  ~ServiceGroup();
  ServiceGroup(const ServiceGroup&) = delete;
  ServiceGroup& operator=(const ServiceGroup&) = delete;
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  int size() const { return static_cast<int>(homes_.size()); }
  std::string Home(int i) const { return homes_[i]->path(); }
  static std::string Host(int i) { return "host-" + std::to_string(i); }
  // The index of a host's service, -1 for none.
  int IndexOf(const std::string& host) const;

  // Starts (or starts again) service `i`.
  void Start(int i);
  ChildProcess& Service(int i) { return *services_[i]; }

  // Writes program jobs into the group's store: each runs /bin/sh and appends
  // "<job> <its VX_DUE_TIME>" to DueFile(); `values` adds or replaces values.
  void WriteJobs(
      const std::map<std::string, std::vector<std::pair<std::string, std::string>>>& jobs);
  std::string DueFile() const { return homes_[0]->File("due.txt"); }

  std::optional<GroupLeader> Leader() const;
  // Waits for the leader of an epoch after `after` to have passed once since
  // it took over; nullopt on timeout.
  std::optional<GroupLeader> WaitForLeader(int64_t after, int timeout_ms) const;

  // "host-0 active 2" per member of the group as the members table shows
  // them, gone ones left out; "" when the table cannot be read.
  std::string Members() const;

  // Every service's job log and standard error, for a failure message.
  std::string Logs() const;

 private:
  PostgresServer* server_;
  std::string database_;
  std::string vxsvc_;
  std::string error_;
  std::vector<std::unique_ptr<TempDir>> homes_;
  std::vector<std::unique_ptr<ChildProcess>> services_;
  // The connection Leader() asks on, made at its first call.
  mutable pg_conn* conn_ = nullptr;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_SERVICE_GROUP_H_
