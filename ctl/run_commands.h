#ifndef VANTORIX_CTL_RUN_COMMANDS_H_
#define VANTORIX_CTL_RUN_COMMANDS_H_

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/date_time.h"

namespace vx {

// The commands that read the history of runs (<home>/history.db) and the
// runs' output files, as the service wrote them. Each returns a CtlExit code.
class RunCommands {
 public:
  RunCommands(std::string home, std::ostream& out, std::ostream& err)
      : home_(std::move(home)), out_(out), err_(err) {}

  // `vxctl job runs NAME`: the newest `last` runs of the job, newest first,
  // one line each (id, start or due time, duration, exit code, result,
  // trigger), or a JSON array.
  int JobRuns(const std::string& job, int last, bool json);
  // `vxctl job output NAME`: the output of run `run_id` (0: the newest run
  // that has output). With `follow`, goes on printing what the program
  // writes until its run has ended.
  int Output(const std::string& job, int64_t run_id, bool follow);
  // `vxctl runs --missed`: the due times missed since `since` (all kept ones
  // when not given), oldest first.
  int Missed(std::optional<LocalDateTime> since, bool json);

 private:
  std::string home_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace vx

#endif  // VANTORIX_CTL_RUN_COMMANDS_H_
