#ifndef VANTORIX_SERVICE_MISSED_WHILE_DOWN_H_
#define VANTORIX_SERVICE_MISSED_WHILE_DOWN_H_

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "platform/date_time.h"
#include "platform/hive_set.h"
#include "runtime/run_recorder.h"
#include "service/start_plan.h"

namespace vx {

// The due times that passed while the service was not running, recorded as
// missed ("service not running"). They are worked out by the planner of
// `vxctl plan` (PlanOnCopy) from the time the service last ran, as the
// history says, to the start of this run, at most kMostSeconds back.
//
// After a takeover of a job group, the same for the due times from the last
// pass of the leader before to the takeover, less those the run ledger shows
// claimed (started by the leader before): missed ("takeover").
//
// The hives are copied before the service's Start, so that the start's own
// records (a run-late start of a missed time among them) do not hide what
// was missed; the planning runs on a thread of its own, so a long gap never
// delays the first pass, and the rows reach the history through
// RunRecorder::Deliver. A due time at which a job also starts late is both
// missed and, later, run ("run late").
class MissedWhileDown {
 public:
  static constexpr int64_t kMostSeconds = 86'400;

  // Copies the hives when the history knows an earlier run that ended before `now`.
  MissedWhileDown(const std::string& home, HiveSet* hives, RunRecorder* runs, LocalDateTime now);
  // After a takeover at `now`: from `from_ms`, the due times not in `claimed` (job, due_ms).
  MissedWhileDown(const std::string& home, HiveSet* hives, RunRecorder* runs, int64_t from_ms,
                  LocalDateTime now, std::set<std::pair<std::string, int64_t>> claimed);
  // Waits for the planning to end.
  ~MissedWhileDown();
  MissedWhileDown(const MissedWhileDown&) = delete;
  MissedWhileDown& operator=(const MissedWhileDown&) = delete;

  // Starts the planning (once the service has started).
  void Begin();
  // Waits for the planning to end (tests).
  void Wait();

 private:
  // Copies the hives for a look back from `from_ms` to `now`.
  void CopyFrom(const std::string& home, HiveSet* hives, int64_t from_ms, LocalDateTime now);

  RunRecorder* runs_;
  const char* reason_;
  std::set<std::pair<std::string, int64_t>> claimed_;
  // Due times from here on are not looked at.
  int64_t until_ms_ = std::numeric_limits<int64_t>::max();
  std::unique_ptr<PlanCopy> copy_;
  LocalDateTime from_;
  int64_t seconds_ = 0;
  std::thread thread_;
};

}  // namespace vx

#endif  // VANTORIX_SERVICE_MISSED_WHILE_DOWN_H_
