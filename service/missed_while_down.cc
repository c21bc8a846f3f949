#include "service/missed_while_down.h"

#include <algorithm>
#include <vector>

#include "platform/tick_timer.h"

namespace vx {
MissedWhileDown::MissedWhileDown(const std::string& home, HiveSet* hives, RunRecorder* runs,
                                 LocalDateTime now)
    : runs_(runs) {
  std::optional<int64_t> alive = runs->last_alive();
  int64_t now_ms = WallMilliseconds(now);
  if (!alive || *alive >= now_ms) return;
  int64_t from_ms = std::max(*alive, now_ms - kMostSeconds * 1000);
  std::string error;
  copy_ = PlanCopy::Make(home, hives, &error);
  from_ = FromWallMilliseconds(from_ms);
  seconds_ = (now_ms - from_ms) / 1000;
}

MissedWhileDown::~MissedWhileDown() { Wait(); }

void MissedWhileDown::Begin() {
  if (copy_ == nullptr || seconds_ <= 0) return;
  thread_ = std::thread([this] {
    std::vector<PlannedStart> starts;
    PlanOnCopy(*copy_, from_, seconds_, &starts);
    std::vector<RunRow> missed;
    for (const PlannedStart& start : starts) {
      missed.push_back(RunRow{.job = start.job,
                              .trigger = start.why,
                              .due_ms = WallMilliseconds(start.at) - start.at.millisecond,
                              .result = "missed",
                              .reason = "service not running"});
    }
    copy_.reset();
    runs_->Deliver(std::move(missed));
  });
}

void MissedWhileDown::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vx
