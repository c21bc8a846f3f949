#include "console/login_guard.h"

#include <algorithm>

namespace vx {

int64_t LoginGuard::WaitMs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::max<int64_t>(0, next_try_ms_ - clock_->Read().monotonic_ms);
}

void LoginGuard::Failed() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++failures_;
  if (failures_ < kFreeFailures) return;
  int doublings = std::min(failures_ - kFreeFailures, 16);
  next_try_ms_ =
      clock_->Read().monotonic_ms + std::min<int64_t>(int64_t{1000} << doublings, kMaxWaitMs);
}

void LoginGuard::Succeeded() {
  std::lock_guard<std::mutex> lock(mutex_);
  failures_ = 0;
  next_try_ms_ = 0;
}

}  // namespace vx
