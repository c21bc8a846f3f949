#ifndef VANTORIX_CTL_JOB_COMMANDS_H_
#define VANTORIX_CTL_JOB_COMMANDS_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "ctl/service_hosts.h"
#include "platform/clock.h"
#include "platform/hive_set.h"
#include "platform/host_name.h"

namespace vx {

// One job of the group as the service last recorded it. Texts are "" when the
// service has not written them.
struct JobStatusRow {
  std::string name;
  // The job status file's text ("waiting", "active", ...), when the service keeps one.
  std::string status;
  std::string hold;
  std::string last_start;
  std::string last_end;
  // "succeeded", "failed" or "".
  std::string last_result;
};

// The service's status values and its jobs, as `vxctl service status` and the console show them.
struct ServiceStatus {
  bool running = false;
  std::string last_start;
  std::string last_end;
  std::string group;
  // Config's bAllowSvcAPIInterface: whether the mailbox takes commands.
  bool interface_on = false;
  // NT Service's bJobsSuspended: the service starts no job until resumed.
  bool suspended = false;
  // What each host of the group does.
  ServiceHosts hosts;
  std::vector<JobStatusRow> jobs;
};

// The job commands of vxctl that work on the store without the service, on
// the job group the service starts with (iStartupGroup/sLastGroup). Each
// returns a CtlExit code.
class JobCommands {
 public:
  JobCommands(std::string home, HiveSet* hives, Clock* clock, std::ostream& out, std::ostream& err)
      : home_(std::move(home)), hives_(hives), clock_(clock), out_(out), err_(err) {}

  // Imports a job list save file as the service's file refresh does.
  int Import(const std::string& file, bool replace);
  // Writes every job of the group as a job list save file that Import reads
  // back: a new file of mode 0600, as it holds scrambled passwords.
  int Export(const std::string& file);
  // The service's status values, then one line (or JSON object) per job.
  int Status(bool json);
  // What Status shows.
  // `with_hosts` false leaves the group's hosts unread (on a shared store that
  // is a connection of its own), for readers that show only the jobs.
  ServiceStatus ReadStatus(bool with_hosts = true);
  // The host name that marks this machine's row among the hosts (by default
  // the machine's name; a service started with another name is told so).
  void set_own_host(std::string name) { own_host_ = std::move(name); }

 private:
  std::string home_;
  HiveSet* hives_;
  Clock* clock_;
  std::ostream& out_;
  std::ostream& err_;
  std::string own_host_ = HostName();
};

}  // namespace vx

#endif  // VANTORIX_CTL_JOB_COMMANDS_H_
