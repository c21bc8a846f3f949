#ifndef VANTORIX_CTL_JOB_EDIT_COMMANDS_H_
#define VANTORIX_CTL_JOB_EDIT_COMMANDS_H_

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "ctl/job_group_target.h"
#include "platform/hive_set.h"

namespace vx {

// What `vxctl job add` asks for (and the console's new-job form): exactly one
// of `at`, `times`, `every`, `after_start` and `on_demand`, and at most one way
// of choosing days (none: every day).
struct JobAddOptions {
  // "HH:MM" or "HH:MM:SS".
  std::string at;
  // Listed times: "HH:MM[:SS],HH:MM[:SS],...".
  std::string times;
  // "N" followed by "s" or "m".
  std::string every;
  // N minutes after the service starts.
  std::string after_start;
  bool on_demand = false;
  std::string program;
  std::string args;
  // iJobType; empty for a program job.
  std::string type;
  // "mon,tue,..." (the weekday mask).
  std::string days;
  // Days of the month: "1,15".
  std::string month_days;
  bool last_day = false;
  // A weekday of a week of the month: "first|second|third|last,DAY" ("second,tue").
  std::string nth_weekday;
  // Every N days from the date `from` ("yyyy/mm/dd").
  std::string every_days;
  std::string from;
  // Listed dates: "yyyy/mm/dd,...".
  std::string dates;
  bool hold = false;
};

// One job in the editor's list.
struct JobSummary {
  // sJobName.
  std::string name;
  std::string type;
  // When it runs, in words (ScheduleInWords: "weekdays at 02:30").
  std::string when;
  std::string hold;
};

// One value of a job with the catalogue's meaning ("unknown value" when it
// has none).
struct JobValue {
  std::string name;
  std::string value;
  std::string meaning;
};

// A job's values as `vxctl job show` shows them.
struct JobDetails {
  // The job's key name, and the whole key below the hive.
  std::string key;
  std::string path;
  // When it runs, in words.
  std::string schedule;
  // The values set, in the store's order.
  std::vector<JobValue> values;
  // The catalogue's defaults for the job values not set.
  std::vector<JobValue> defaults;
};

// Empty when `value` may be written as the job value `name`, else why not, in
// the catalogue's words ("iHour must be 0 to 23, not '99'", "iHuor: unknown,
// did you mean iHour?"). sJobName is refused: a job's name is its key's name.
std::string CheckJobValue(const std::string& name, const std::string& value);

// The "vxctl job" commands: vxctl as the job editor, without the service, on
// the group the service starts with (registry store). Every change is one
// store transaction that also raises the change signal, so a running service
// rebuilds its list within a second. Value names and values are checked
// against the value catalogue. Each returns a CtlExit code.
class JobEditCommands {
 public:
  JobEditCommands(std::string home, HiveSet* hives, std::ostream& out, std::ostream& err)
      : home_(std::move(home)), hives_(hives), out_(out), err_(err) {}

  // One line per job: name, type, when it runs, hold.
  int List(bool json);
  // What List shows, or a CtlExit code after saying why not.
  int ListJobs(std::vector<JobSummary>* jobs);
  // Every value set, with its meaning, then the defaults that apply.
  int Show(const std::string& job, bool json);
  // What Show shows, or a CtlExit code after saying why not.
  int ReadJob(const std::string& job, JobDetails* details);
  // A new job from `options`, every value checked against the catalogue,
  // written in one transaction with the change signal.
  int Add(const std::string& job, const JobAddOptions& options);
  // `force` writes a name the catalogue does not know, or a value it refuses.
  int Set(const std::string& job, const std::string& name, const std::string& value, bool force);
  // Several values of one job, each checked by CheckJobValue (unless `force`),
  // all written in one transaction with the change signal, or none.
  int SetValues(const std::string& job,
                const std::vector<std::pair<std::string, std::string>>& values, bool force);
  int Unset(const std::string& job, const std::string& name);
  int Copy(const std::string& job, const std::string& new_name);
  int Rename(const std::string& job, const std::string& new_name);
  int Remove(const std::string& job);

 private:
  // The group's store, or a CtlExit code after saying why not.
  int OpenGroup(JobGroupTarget* target);
  // The key name of `job` (by key name, then by sJobName), or a CtlExit code.
  int FindJob(const JobGroupTarget& target, const std::string& job, std::string* key);
  // A new job name that is free and usable as a key name, or a CtlExit code.
  int CheckNewName(const JobGroupTarget& target, const std::string& name);
  // Runs `writes` and the change signal in one transaction.
  template <typename Writes>
  int Write(const JobGroupTarget& target, Writes writes);

  std::string home_;
  HiveSet* hives_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace vx

#endif  // VANTORIX_CTL_JOB_EDIT_COMMANDS_H_
