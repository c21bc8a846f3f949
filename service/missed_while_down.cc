/*
 * Works out the due times that fell into a gap and hands them to the run recorder as missed. The
 * constructors copy the hives at once, and Begin plans on that copy in a thread of its own. That
 * thread uses the members, so the destructor waits for it.
 */
#include "service/missed_while_down.h"

#include <algorithm>
#include <vector>

#include "platform/tick_timer.h"

namespace vx {
MissedWhileDown::MissedWhileDown(const std::string& home, HiveSet* hives, RunRecorder* runs,
                                 LocalDateTime now)
    : runs_(runs), reason_("service not running") {
  std::optional<int64_t> alive = runs->last_alive();
  if (alive) CopyFrom(home, hives, *alive, now);
}

MissedWhileDown::MissedWhileDown(const std::string& home, HiveSet* hives, RunRecorder* runs,
                                 int64_t from_ms, LocalDateTime now,
                                 std::set<std::pair<std::string, int64_t>> claimed)
    : runs_(runs),
      reason_("takeover"),
      claimed_(std::move(claimed)),
      // The takeover's own second is the new leader's to serve.
      until_ms_(WallMilliseconds(now) - now.millisecond) {
  CopyFrom(home, hives, from_ms, now);
}

void MissedWhileDown::CopyFrom(const std::string& home, HiveSet* hives, int64_t from_ms,
                               LocalDateTime now) {
  int64_t now_ms = WallMilliseconds(now);
  // With no gap the copy stays null, and Begin then does nothing.
  if (from_ms >= now_ms) return;
  // A gap of three days is cut to its last 86400 seconds.
  from_ms = std::max(from_ms, now_ms - kMostSeconds * 1000);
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
      int64_t due_ms = WallMilliseconds(start.at) - start.at.millisecond;
      // Both sides are whole seconds: after a takeover at 10:00:05.400 the limit is 10:00:05.000,
      // so a start due at 10:00:05 is left to the new leader.
      if (claimed_.contains({start.job, due_ms}) || due_ms >= until_ms_) continue;
      missed.push_back(RunRow{.job = start.job,
                              .trigger = start.why,
                              .due_ms = due_ms,
                              .result = "missed",
                              .reason = reason_});
    }
    copy_.reset();
    runs_->Deliver(std::move(missed));
  });
}

void MissedWhileDown::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vx
