#ifndef VANTORIX_PLATFORM_SERVICE_NOTIFIER_H_
#define VANTORIX_PLATFORM_SERVICE_NOTIFIER_H_

#include <cstdint>
#include <string>

namespace vx {

// Tells systemd how a unit of Type=notify is doing, through its notification
// protocol: each message is one datagram of "NAME=value" lines ("READY=1",
// "STATUS=...", "WATCHDOG=1", "STOPPING=1") sent to the unix socket that
// NOTIFY_SOCKET names (a path, or an abstract socket when it begins with "@").
// A notifier without a socket (the service was not started by systemd, or by
// a unit of another type) sends nothing and is not an error. Sending never
// waits: a message that cannot be delivered is dropped.
class ServiceNotifier {
 public:
  // Sends nothing.
  ServiceNotifier() = default;
  // Sends to `socket`; `watchdog_usec` is the watchdog interval systemd set
  // (WATCHDOG_USEC), 0 for none.
  ServiceNotifier(std::string socket, int64_t watchdog_usec)
      : socket_(std::move(socket)), watchdog_usec_(watchdog_usec) {}

  // NOTIFY_SOCKET, and WATCHDOG_USEC when WATCHDOG_PID is unset or names this
  // process, from the environment. The three variables are then removed from
  // it, so that the programs that jobs start never speak for the service.
  static ServiceNotifier FromEnvironment();

  bool enabled() const { return !socket_.empty(); }
  // The interval within which systemd expects WATCHDOG=1; 0 when it expects
  // none.
  int64_t watchdog_usec() const { return watchdog_usec_; }

  // Sends `lines`, "NAME=value" lines separated by "\n". False when nothing
  // was sent: no socket, or none listening.
  bool Notify(const std::string& lines) const;

 private:
  std::string socket_;
  int64_t watchdog_usec_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SERVICE_NOTIFIER_H_
