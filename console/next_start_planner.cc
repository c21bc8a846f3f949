/*
 * Keeps a list of planned starts that one worker thread makes and callers read. Next leaves a
 * request in wanted_ and wakes Run, then answers from the plan already there; Run takes the
 * request, plans with the lock released and swaps the result in. mutex_ guards the state the two
 * sides share.
 */
#include "console/next_start_planner.h"

#include <algorithm>
#include <chrono>

#include "platform/hive_set.h"
#include "platform/tick_timer.h"

namespace vx {

// The thread starts in the initializer list and uses the other members at once, so thread_ must
// stay the last member declared.
NextStartPlanner::NextStartPlanner(std::string home)
    : home_(std::move(home)), thread_([this] { Run(); }) {}

NextStartPlanner::~NextStartPlanner() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

NextStartPlanner::Result NextStartPlanner::Next(const ClockReading& now) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A plan that took 20 s is reused for 200 s; one that took 6 s or less is reused for 60 s.
  int64_t reuse_ms = std::max<int64_t>(kReuseMs, kCostFactor * cost_ms_);
  if (!planning_ && !wanted_ && (!asked_at_ms_ || now.monotonic_ms - *asked_at_ms_ >= reuse_ms)) {
    wanted_ = now.local;
    wanted_->millisecond = 0;
    asked_at_ms_ = now.monotonic_ms;
    wake_.notify_all();
  }
  Result result;
  result.planning = planning_ || wanted_.has_value();
  result.starts = plan_;
  for (const PlannedStart& start : *plan_) {
    if (WallMilliseconds(start.at) >= WallMilliseconds(now.local)) {
      // emplace keeps the entry already there, so the first match in plan order wins for a job.
      result.next.emplace(start.job, start.at);
    }
  }
  return result;
}

void NextStartPlanner::Forget() {
  std::lock_guard<std::mutex> lock(mutex_);
  // During planning this starts nothing yet: Next asks again once planning_ is false.
  asked_at_ms_.reset();
}

void NextStartPlanner::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || wanted_.has_value(); });
    if (stop_) return;
    LocalDateTime from = *wanted_;
    wanted_.reset();
    planning_ = true;
    lock.unlock();
    auto began = std::chrono::steady_clock::now();
    HiveSet hives(home_);
    std::vector<PlannedStart> plan;
    std::string error;
    // A home the planner cannot copy (INI mode) has no next starts.
    if (!PlanStarts(home_, &hives, from, kHorizonSeconds, &plan, &error)) plan.clear();
    int64_t cost_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - began)
                          .count();
    lock.lock();
    // A new vector replaces the old one, so a Result handed out earlier keeps its own plan intact.
    plan_ = std::make_shared<const std::vector<PlannedStart>>(std::move(plan));
    cost_ms_ = cost_ms;
    planning_ = false;
  }
}

}  // namespace vx
