#ifndef VANTORIX_CONSOLE_LOGIN_GUARD_H_
#define VANTORIX_CONSOLE_LOGIN_GUARD_H_

#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace vx {

// Slows down password guessing: after kFreeFailures failed logins in a row,
// each further attempt must wait, twice as long after every failure (1 s, 2 s,
// 4 s, ... up to kMaxWaitMs). The waits are measured on the clock's monotonic
// time, so a test moves a fake clock instead of sleeping. One guard serves all
// clients: the console has a single password, so guesses from many addresses
// count together. Safe to use from several threads.
class LoginGuard {
 public:
  static constexpr int kFreeFailures = 3;
  static constexpr int64_t kMaxWaitMs = 60'000;

  explicit LoginGuard(Clock* clock) : clock_(clock) {}

  // Milliseconds until a login may be tried; 0 when it may be tried now.
  int64_t WaitMs();
  void Failed();
  void Succeeded();

 private:
  Clock* clock_;
  std::mutex mutex_;
  int failures_ = 0;
  int64_t next_try_ms_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_CONSOLE_LOGIN_GUARD_H_
