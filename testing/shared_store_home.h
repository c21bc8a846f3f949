#ifndef VANTORIX_TESTING_SHARED_STORE_HOME_H_
#define VANTORIX_TESTING_SHARED_STORE_HOME_H_

#include <string>
#include <vector>

#include "platform/cluster_members.h"
#include "testing/postgres_server.h"

namespace vx {

// A home whose hives are on a fresh database of the test's PostgreSQL server,
// with members of its job group announced as their services would announce
// themselves.
class SharedStoreHome {
 public:
  // Makes the database and writes `home`'s store.conf naming it; false with
  // the reason in `error`.
  bool Make(PostgresServer* server, const std::string& home, std::string* error);

  // Announces each of `members` into `group`.
  bool Announce(const std::string& group, const std::vector<ClusterMember>& members,
                std::string* error);
  // Makes `host`'s last announcement `age` old (an SQL interval: "30 seconds"),
  // as if it had stopped announcing itself that long ago.
  bool Silence(const std::string& host, const std::string& age, std::string* error);

  const std::string& database() const { return database_; }

 private:
  PostgresServer* server_ = nullptr;
  std::string database_;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_SHARED_STORE_HOME_H_
