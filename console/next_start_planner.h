#ifndef VANTORIX_CONSOLE_NEXT_START_PLANNER_H_
#define VANTORIX_CONSOLE_NEXT_START_PLANNER_H_

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ctl/plan_command.h"
#include "platform/clock.h"

namespace vx {

// The console's next starts: the planner of `vxctl plan` (PlanStarts) over the
// next kHorizonSeconds, run on a thread of its own so that no page or scrape
// ever waits for it. A plan is reused until it is kReuseMs old, or
// kCostFactor times as old as it took to make, whichever is later (a day of
// 200 jobs every minute takes about a minute to plan); Forget() makes the next
// call plan anew at once.
class NextStartPlanner {
 public:
  static constexpr int64_t kHorizonSeconds = 86400;
  static constexpr int64_t kReuseMs = 60'000;
  static constexpr int kCostFactor = 10;

  struct Result {
    // The first planned start at or after the time asked about, by sJobName.
    std::map<std::string, LocalDateTime> next;
    // Whether a plan is being made now.
    bool planning = false;
    // The whole last plan (from when it was asked for), shared, never changed.
    std::shared_ptr<const std::vector<PlannedStart>> starts;
  };

  explicit NextStartPlanner(std::string home);
  // Waits for a plan under way to end.
  ~NextStartPlanner();
  NextStartPlanner(const NextStartPlanner&) = delete;
  NextStartPlanner& operator=(const NextStartPlanner&) = delete;

  // The next starts after `now` by the last plan; asks for a new plan from
  // `now` when the last one is due for renewal. Never waits for the planner.
  Result Next(const ClockReading& now);
  // The store changed: the next call to Next asks for a new plan.
  void Forget();

 private:
  void Run();

  std::string home_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  // A plan asked for and not yet begun: from when.
  std::optional<LocalDateTime> wanted_;
  bool planning_ = false;
  // When the last plan was asked for (monotonic ms of the asking clock).
  std::optional<int64_t> asked_at_ms_;
  int64_t cost_ms_ = 0;
  std::shared_ptr<const std::vector<PlannedStart>> plan_ =
      std::make_shared<std::vector<PlannedStart>>();
  std::thread thread_;
};

}  // namespace vx

#endif  // VANTORIX_CONSOLE_NEXT_START_PLANNER_H_
