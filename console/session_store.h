#ifndef VANTORIX_CONSOLE_SESSION_STORE_H_
#define VANTORIX_CONSOLE_SESSION_STORE_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace vx {

// One logged-in browser or script.
struct Session {
  // The cookie's value: 32 random bytes in hex.
  std::string id;
  // The token every change must carry (header X-CSRF-Token).
  std::string csrf;
  int64_t expires_ms = 0;
};

// The console's sessions, in memory only (a restart logs everybody out). A
// session ends kLifetimeMs after the login, on the clock's monotonic time.
// Safe to use from several threads.
class SessionStore {
 public:
  static constexpr int64_t kLifetimeMs = 8 * 3600 * 1000;

  explicit SessionStore(Clock* clock) : clock_(clock) {}

  Session Create();
  // The session of a cookie value, unless it is unknown or has expired.
  std::optional<Session> Find(const std::string& id);
  void Remove(const std::string& id);

 private:
  Clock* clock_;
  std::mutex mutex_;
  std::map<std::string, Session> sessions_;
};

// Whether `token` is the session's CSRF token (compared in constant time).
bool CsrfTokenMatches(const Session& session, const std::string& token);

}  // namespace vx

#endif  // VANTORIX_CONSOLE_SESSION_STORE_H_
