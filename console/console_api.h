#ifndef VANTORIX_CONSOLE_CONSOLE_API_H_
#define VANTORIX_CONSOLE_CONSOLE_API_H_

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "console/next_start_planner.h"
#include "platform/clock.h"
#include "platform/date_time.h"

namespace vx {

// An answer of the JSON API: an HTTP status and its body.
struct ApiReply {
  int status = 200;
  nlohmann::json body;
};

// What the console's pages and /api/ show and do, on one home, through the
// same code as vxctl: the status and job lists of ctl/job_commands and
// ctl/job_edit_commands, the planner for the next starts (NextStartPlanner), the catalogue's
// checks, the mailbox for run now, hold and release, and the .reg and job
// list codecs. Every call opens the home's hives anew, so calls may come from
// several threads at once.
class ConsoleApi {
 public:
  // How long an action waits for the service to take it from the mailbox.
  static constexpr int kMailboxTimeoutMs = 10'000;

  ConsoleApi(std::string home, Clock* clock)
      : home_(std::move(home)), clock_(clock), planner_(home_) {}

  // The service and every job of the group with its status and next start.
  ApiReply Overview();
  // One job's values with the catalogue's meanings, and the defaults that apply.
  ApiReply Job(const std::string& name);
  // Writes `values` (an object of value name to text) into the job: each is
  // checked against the catalogue, and all are written in one transaction
  // with the change signal, or none.
  ApiReply Save(const std::string& name, const nlohmann::json& values);
  // "run", "hold" or "release" through the service's mailbox.
  ApiReply Action(const std::string& name, const std::string& action);
  // Job log lines from byte `from` on (from < 0: the last lines), only those
  // of `job` when it is not empty; "next" is where the following call starts.
  ApiReply Log(const std::string& job, int64_t from);
  // `kind` "reg" applies a .reg file, "jobs" imports a job list save file
  // (`replace`: erase a job that exists first).
  ApiReply Import(const std::string& kind, const std::string& content, bool replace);
  // The job group as a .reg file ("reg") or a job list save file ("jobs").
  ApiReply Export(const std::string& kind, std::string* content);
  // A new job from the new-job form's fields (those of vxctl job add:
  // "at", "times", "every", "afterStart", "onDemand", "days", "monthDays",
  // "lastDay", "nthWeekday", "everyDays", "from", "dates", "type", "program",
  // "args", "hold"), through JobEditCommands::Add. In console/job_admin_api.cc.
  ApiReply NewJob(const nlohmann::json& fields);
  // {"job", "name"}: copy or rename the job to the new name; {"job"}: remove
  // it. Through the JobEditCommands of vxctl job copy, rename and remove. In
  // console/job_admin_api.cc.
  ApiReply CopyJob(const nlohmann::json& request);
  ApiReply RenameJob(const nlohmann::json& request);
  ApiReply RemoveJob(const nlohmann::json& request);
  // The text of /metrics.
  std::string Metrics();
  // The planner the overview shares with the day at a glance.
  NextStartPlanner* planner() { return &planner_; }

 private:
  std::string home_;
  Clock* clock_;
  NextStartPlanner planner_;
};

}  // namespace vx

#endif  // VANTORIX_CONSOLE_CONSOLE_API_H_
