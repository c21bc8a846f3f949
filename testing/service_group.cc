/*
 * Runs several service processes against one PostgreSQL database and watches them from outside.
 * The constructor gives each service a home whose configuration names that database; Start() then
 * launches them one by one. `homes_` and `services_` run in parallel by index. Leadership is read
 * by SQL over a connection that is kept between calls, membership through the platform's own
 * reader.
 */
#include "testing/service_group.h"

#include "platform/cluster_members.h"
#include "platform/hive_set.h"
#include "platform/postgres_connection.h"
#include "platform/store_config.h"
#include "store/brell_reg_ini_file.h"

namespace vx {

ServiceGroup::ServiceGroup(PostgresServer* server, std::string database, int count,
                           std::string vxsvc)
    : server_(server), database_(std::move(database)), vxsvc_(std::move(vxsvc)) {
  // The URI carries no password, so the password file is passed beside it.
  StoreConfig config{StoreConfig::Backend::kPostgresql, server_->Uri(database_),
                     server_->password_file()};
  // Stops at the first configuration that cannot be written, so `error_` keeps that message.
  for (int i = 0; i < count && ok(); ++i) {
    homes_.push_back(std::make_unique<TempDir>());
    // An empty slot, filled by Start(); it keeps both lists the same length.
    services_.emplace_back();
    WriteStoreConfig(homes_.back()->path(), config, &error_);
  }
}

int ServiceGroup::IndexOf(const std::string& host) const {
  for (int i = 0; i < size(); ++i) {
    if (Host(i) == host) return i;
  }
  return -1;
}

void ServiceGroup::Start(int i) {
  // The old process must be gone before the new one uses the same home; assigning alone would
  // start the new one first.
  services_[i].reset();
  services_[i] = std::make_unique<ChildProcess>(
      std::vector<std::string>{vxsvc_, "--home", Home(i), "--host-name", Host(i)});
}

void ServiceGroup::WriteJobs(
    const std::map<std::string, std::vector<std::pair<std::string, std::string>>>& jobs) {
  // Any home would do, as all of them name the same database.
  HiveSet hives(Home(0));
  StoreSource source{false, "", Hive::kLocalMachine, &hives};
  TBrellRegIniFile store(source, std::string(kRootKey) + "\\TimedJobs");
  for (const auto& [name, values] : jobs) {
    store.WriteText(name, "sJobName", name);
    store.WriteText(name, "iFrequency", "1");
    store.WriteText(name, "sProgram", "/bin/sh");
    // For a job "a" the shell runs: echo a $VX_DUE_TIME >> the due file. The variable is expanded
    // when the job runs, not here.
    store.WriteText(name, "sCommand Line",
                    "-c 'echo " + name + " $VX_DUE_TIME >> " + DueFile() + "'");
    // Written last, so a caller's value replaces a default above.
    for (const auto& [value, text] : values) store.WriteText(name, value, text);
  }
}

// The members go in reverse order of declaration, so the services end before their homes are
// removed. PQfinish accepts null.
ServiceGroup::~ServiceGroup() { PQfinish(conn_); }

std::optional<GroupLeader> ServiceGroup::Leader() const {
  // Connects on first use and again after the connection has broken, so one lost session does not
  // spoil later polls.
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
    PQfinish(conn_);
    std::string error;
    conn_ = PgConnect(server_->ConnectionString(database_), "", "test", {}, &error);
    if (conn_ == nullptr) return std::nullopt;
  }
  PgResult result(PQexec(conn_,
                         "SELECT convert_from(host, 'UTF8'), epoch::text, "
                         "coalesce(alive_ms, 0)::text FROM vx_cluster_epochs"));
  std::optional<GroupLeader> leader;
  // A failed query, no row or more than one row all count as no known leader.
  if (PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) == 1) {
    leader = GroupLeader{PQgetvalue(result.get(), 0, 0), std::stoll(PQgetvalue(result.get(), 0, 1)),
                         std::stoll(PQgetvalue(result.get(), 0, 2))};
  }
  return leader;
}

// A new epoch alone is not enough; its stamp must also advance. With `after` 1, epoch 2 first seen
// at stamp 500 is remembered, and a later poll that reads 1500 succeeds. If epoch 3 takes over in
// between, the comparison starts again from its first stamp.
std::optional<GroupLeader> ServiceGroup::WaitForLeader(int64_t after, int timeout_ms) const {
  std::optional<GroupLeader> found;
  int64_t taken_stamp = 0;
  bool passed = WaitUntil(
      [&] {
        std::optional<GroupLeader> now = Leader();
        if (!now || now->epoch <= after) return false;
        if (!found || found->epoch != now->epoch) taken_stamp = now->alive_ms;
        found = now;
        return now->alive_ms > taken_stamp;
      },
      timeout_ms);
  return passed ? found : std::nullopt;
}

std::string ServiceGroup::Members() const {
  std::vector<ClusterMember> members;
  std::string error;
  // This form of the connection string already names the password file.
  StoreConfig config{StoreConfig::Backend::kPostgresql, server_->ConnectionString(database_), ""};
  if (!ReadStoreMembers(config, "Default", &members, &error)) return "";
  std::string text;
  for (const ClusterMember& member : members) {
    if (member.gone) continue;
    text += (text.empty() ? "" : ", ") + member.host + " " + member.role + " " +
            std::to_string(member.epoch);
  }
  return text;
}

std::string ServiceGroup::Logs() const {
  std::string text;
  for (int i = 0; i < size(); ++i) {
    text += "--- " + Host(i) + "\n" + ReadWholeFile(homes_[i]->File("log/vxrun.log"));
    // A service that was not started has no process to ask.
    if (services_[i]) text += services_[i]->Stderr();
  }
  return text;
}

}  // namespace vx
