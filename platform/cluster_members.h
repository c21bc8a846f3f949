#ifndef VANTORIX_PLATFORM_CLUSTER_MEMBERS_H_
#define VANTORIX_PLATFORM_CLUSTER_MEMBERS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/store_config.h"

struct pg_conn;
typedef struct pg_conn PGconn;

namespace vx {

// Who is in a job group on a PostgreSQL store and what each one does: every
// service of the group announces itself in the table vx_cluster_members (one
// row per host name) about once a second, and vxctl, the console and /metrics
// read it. All times are the database server's, so no two hosts' clocks are
// ever compared.
struct ClusterMember {
  std::string host;
  int pid = 0;
  std::string role;  // "active" or "standby"
  int64_t epoch = 0;
  int64_t since = 0;  // Unix seconds, server clock: when it took this role
  int64_t seen = 0;   // Unix seconds, server clock: its last announcement
  // Filled when read: now() - seen on the server, and whether that is past kMemberGoneMs.
  int64_t seen_age_ms = 0;
  bool gone = false;
};

// A member that has not announced itself for longer than this is shown as gone.
inline constexpr int64_t kMemberGoneMs = 10'000;

// Writes `me` (its host, pid, role and epoch) as one upsert stamped with the
// server's now(). `since` in `me` is ignored: the row keeps its `since` while
// the same process announces the same role without a gap, and takes now()
// when the role or the pid changes or the member was gone. Rows of other hosts
// of the group gone for more than a week are removed by the same statement.
// Makes the table on first use. Call outside a transaction of `conn`.
bool AnnounceMember(PGconn* conn, const std::string& job_group, const ClusterMember& me,
                    std::string* error);

// The members of `job_group`, live ones first, the active ahead of the
// standbys, then by host name; gone members last. Empty (and true) when no
// member has announced itself yet. Call outside a transaction of `conn`.
bool ReadMembers(PGconn* conn, const std::string& job_group, std::vector<ClusterMember>* members,
                 std::string* error);

// ReadMembers on a connection of its own to the database `config` names,
// closed again before it returns: for vxctl and the console, which look now
// and then.
bool ReadStoreMembers(const StoreConfig& config, const std::string& job_group,
                      std::vector<ClusterMember>* members, std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_CLUSTER_MEMBERS_H_
