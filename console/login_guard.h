#ifndef VANTORIX_CONSOLE_LOGIN_GUARD_H_
#define VANTORIX_CONSOLE_LOGIN_GUARD_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/clock.h"

namespace vx {

// What came of one login attempt.
struct LoginAttempt {
  // Milliseconds the address must still wait; the password was not looked at.
  int64_t wait_ms = 0;
  bool accepted = false;
};

// Slows down password guessing, per client address: after kFreeFailures
// failed logins in a row from one address, each further attempt from it must
// wait, twice as long after every failure (1 s, 2 s, 4 s, ... up to
// kMaxWaitMs). Another address is never made to wait, so guesses from one
// address never lock the administrator out. The waits are measured on the
// clock's monotonic time, so a test moves a fake clock instead of sleeping.
// Safe to use from several threads.
class LoginGuard {
 public:
  static constexpr int kFreeFailures = 3;
  static constexpr int64_t kMaxWaitMs = 60'000;
  // Beyond this many addresses, those that need not wait are forgotten.
  static constexpr size_t kMaxAddresses = 4096;

  explicit LoginGuard(Clock* clock) : clock_(clock) {}

  // Runs `verify` for a login from `address` unless the address must wait.
  // The wait check, the verification and the count are one step for the
  // address: parallel guesses from it are verified one after the other, so
  // they cannot pass more tries than one at a time would.
  LoginAttempt Try(const std::string& address, const std::function<bool()>& verify);
  // Milliseconds until a login from `address` may be tried; 0 now.
  int64_t WaitMs(const std::string& address);

 private:
  struct Address {
    std::mutex mutex;
    int failures = 0;
    int64_t next_try_ms = 0;
  };

  std::shared_ptr<Address> Find(const std::string& address);

  Clock* clock_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Address>> addresses_;
};

}  // namespace vx

#endif  // VANTORIX_CONSOLE_LOGIN_GUARD_H_
