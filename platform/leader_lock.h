#ifndef VANTORIX_PLATFORM_LEADER_LOCK_H_
#define VANTORIX_PLATFORM_LEADER_LOCK_H_

#include <string>

struct pg_conn;

namespace vx {

// Who of several services on one PostgreSQL store is the active one of a job
// group: the holder of a session-level advisory lock of the group, on a
// connection of its own. The server frees the lock the moment that session
// ends, so no clock of either side is trusted:
// - a dead host or a cut network: TCP keepalives and tcp_user_timeout end the
//   session within a few seconds;
// - a stalled process (SIGSTOP, a hung disk): its kernel still answers
//   keepalives, so the session also carries idle_session_timeout = `stall_ms`;
//   a live holder asks StillHeld() more often than that, a stalled one is cut
//   off by the server, and when it wakes its StillHeld() fails.
// A holder must ask StillHeld() before every start and step down when it is
// false. Not thread-safe; not yet used by the service.
class LeaderLock {
 public:
  // `connection` and `password_file` as in store.conf; `group` names the job group.
  LeaderLock(std::string connection, std::string password_file, std::string group, int stall_ms);
  ~LeaderLock();
  LeaderLock(const LeaderLock&) = delete;
  LeaderLock& operator=(const LeaderLock&) = delete;

  // One try, never waiting: true when this object holds the lock afterwards
  // (taken now or before). Connects first when needed.
  bool TryAcquire();
  // A round trip on the lock's session: false, and the lock counted as lost,
  // when the session is gone.
  bool StillHeld();
  // Ends the session, which frees the lock.
  void Release();

  bool held() const { return held_; }
  const std::string& last_error() const { return last_error_; }

 private:
  bool Connect();

  std::string connection_;
  std::string password_file_;
  std::string group_;
  int stall_ms_;
  pg_conn* conn_ = nullptr;
  bool held_ = false;
  std::string last_error_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_LEADER_LOCK_H_
