#ifndef VANTORIX_CTL_SERVICE_HOSTS_H_
#define VANTORIX_CTL_SERVICE_HOSTS_H_

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vx {

// One host of the job group and what it does, as `vxctl service status`, the
// console and /metrics show it.
struct HostStatus {
  std::string host;
  // "active" or "standby" from the members table; on a home of its own the
  // one local service is "active" while its process lives, else "stopped".
  std::string role;
  int pid = 0;
  int64_t epoch = 0;
  // When it took its role, as the service writes times; "" when not known.
  std::string since;
  // How long ago it last announced itself, by the database server's clock;
  // none on a home of its own.
  std::optional<int64_t> seen_age_ms;
  // Not seen for longer than the members table allows: it does nothing now.
  bool gone = false;
  // The host named as this machine's (its host name unless told otherwise).
  bool own = false;
};

struct ServiceHosts {
  // Whether the home's hives are on PostgreSQL, shared with other hosts.
  bool shared = false;
  std::vector<HostStatus> hosts;
  // Why the members could not be read ("" when they were).
  std::string error;
};

// The hosts of `group` of the home: on a PostgreSQL home every member that has
// announced itself, else this machine alone, active when `service_runs`.
// `own_host` is the name that marks this machine's row.
ServiceHosts ReadServiceHosts(const std::string& home, const std::string& group, bool service_runs,
                              const std::string& own_host);

// Whether a host counts as the group's leader: active and not gone.
bool LeadsGroup(const HostStatus& host);

// "host NAME: ROLE, epoch N, since TIME, last seen N.N s ago (this machine)",
// one line per host, or the reason they could not be read.
void WriteHostLines(const ServiceHosts& hosts, std::ostream& out);

// The hosts as `vxctl service status --json` and the console's /api/jobs give
// them: [{"host", "role", "pid", "epoch", "since", "lastSeenMs", "gone", "own"}],
// lastSeenMs null on a home of its own.
nlohmann::json HostsJson(const ServiceHosts& hosts);

}  // namespace vx

#endif  // VANTORIX_CTL_SERVICE_HOSTS_H_
