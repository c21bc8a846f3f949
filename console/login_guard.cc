#include "console/login_guard.h"

#include <algorithm>

namespace vx {

std::shared_ptr<LoginGuard::Address> LoginGuard::Find(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = addresses_.find(address);
  if (found != addresses_.end()) return found->second;
  if (addresses_.size() >= kMaxAddresses) {
    // An address nobody is using now whose wait is over loses its count: the
    // map stays small whatever the number of addresses that try.
    int64_t now = clock_->Read().monotonic_ms;
    // Every copy of an entry is made here under mutex_, so a count of one
    // means no attempt is using it.
    std::erase_if(addresses_, [now](const auto& entry) {
      return entry.second.use_count() == 1 && entry.second->next_try_ms <= now;
    });
  }
  return addresses_.emplace(address, std::make_shared<Address>()).first->second;
}

LoginAttempt LoginGuard::Try(const std::string& address, const std::function<bool()>& verify) {
  std::shared_ptr<Address> entry = Find(address);
  std::lock_guard<std::mutex> lock(entry->mutex);
  int64_t now = clock_->Read().monotonic_ms;
  if (entry->next_try_ms > now) return LoginAttempt{entry->next_try_ms - now, false};
  if (verify()) {
    entry->failures = 0;
    entry->next_try_ms = 0;
    return LoginAttempt{0, true};
  }
  ++entry->failures;
  if (entry->failures >= kFreeFailures) {
    int doublings = std::min(entry->failures - kFreeFailures, 16);
    entry->next_try_ms =
        clock_->Read().monotonic_ms + std::min<int64_t>(int64_t{1000} << doublings, kMaxWaitMs);
  }
  return LoginAttempt{0, false};
}

int64_t LoginGuard::WaitMs(const std::string& address) {
  std::shared_ptr<Address> entry = Find(address);
  std::lock_guard<std::mutex> lock(entry->mutex);
  return std::max<int64_t>(0, entry->next_try_ms - clock_->Read().monotonic_ms);
}

}  // namespace vx
