/*
 * Finds out which hosts serve a job group and shows them as text lines or JSON. ReadServiceHosts
 * picks the source by the configured backend: the members table on PostgreSQL, else a single row
 * made up from the caller's word on whether the service runs. Both writers work from the
 * ServiceHosts it returns, whose shared flag and error text decide what WriteHostLines prints.
 */
#include "ctl/service_hosts.h"

#include <cstdio>

#include "logs/date_text.h"
#include "platform/cluster_members.h"
#include "platform/local_time.h"
#include "platform/store_config.h"

namespace vx {
namespace {

// One decimal is kept: 1500 ms gives "1.5 s ago".
std::string SecondsAgo(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s ago", static_cast<double>(ms) / 1000);
  return text;
}

HostStatus FromMember(const ClusterMember& member, const std::string& own_host) {
  HostStatus host;
  host.host = member.host;
  host.role = member.role;
  host.pid = member.pid;
  host.epoch = member.epoch;
  host.since = DateTimeText(LocalTimeOf(member.since * 1'000'000'000));
  host.seen_age_ms = member.seen_age_ms;
  host.gone = member.gone;
  // The names are compared exactly, so own_host has to be spelled as the member announced itself.
  host.own = member.host == own_host;
  return host;
}

}  // namespace

ServiceHosts ReadServiceHosts(const std::string& home, const std::string& group, bool service_runs,
                              const std::string& own_host) {
  ServiceHosts result;
  StoreConfig config;
  if (!ReadStoreConfig(home, &config, &result.error)) return result;
  if (config.backend != StoreConfig::Backend::kPostgresql) {
    HostStatus& local = result.hosts.emplace_back();
    local.host = own_host;
    local.role = service_runs ? "active" : "stopped";
    local.own = true;
    return result;
  }
  // Set before the members are read, so a failed read still reports a shared home, with an error
  // and no hosts.
  result.shared = true;
  std::vector<ClusterMember> members;
  if (!ReadStoreMembers(config, group, &members, &result.error)) return result;
  for (const ClusterMember& member : members) result.hosts.push_back(FromMember(member, own_host));
  return result;
}

// A host that has gone keeps the role it last announced, so after a takeover two rows can say
// "active"; the gone flag leaves out the old one.
bool LeadsGroup(const HostStatus& host) { return host.role == "active" && !host.gone; }

void WriteHostLines(const ServiceHosts& hosts, std::ostream& out) {
  if (!hosts.error.empty()) {
    out << "hosts: not read: " << hosts.error << "\n";
    return;
  }
  if (hosts.shared && hosts.hosts.empty()) out << "hosts: none has announced itself yet\n";
  for (const HostStatus& host : hosts.hosts) {
    out << "host " << host.host << ": " << host.role;
    // Only rows from the members table have seen_age_ms, which FromMember fills in, so it may be
    // dereferenced here but not for a home of its own.
    if (hosts.shared) {
      out << ", epoch " << host.epoch << ", since " << host.since << ", "
          << (host.gone ? "gone, last seen " : "last seen ") << SecondsAgo(*host.seen_age_ms);
    }
    out << (host.own ? " (this machine)" : "") << "\n";
  }
}

// The error text is not part of the array: a failed read gives [] just as a group without members
// does, so callers have to look at hosts.error themselves.
nlohmann::json HostsJson(const ServiceHosts& hosts) {
  nlohmann::json out = nlohmann::json::array();
  for (const HostStatus& host : hosts.hosts) {
    out.push_back({{"host", host.host},
                   {"role", host.role},
                   {"pid", host.pid},
                   {"epoch", host.epoch},
                   {"since", host.since},
                   {"lastSeenMs", host.seen_age_ms ? nlohmann::json(*host.seen_age_ms) : nullptr},
                   {"gone", host.gone},
                   {"own", host.own}});
  }
  return out;
}

}  // namespace vx
