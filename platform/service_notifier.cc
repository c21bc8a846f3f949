/*
 * Builds a notifier from the variables systemd sets and sends its messages as datagrams.
 * FromEnvironment() consumes the variables, so a second call in the same process yields a disabled
 * notifier.
 */
#include "platform/service_notifier.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/unix_datagram.h"

namespace vx {
namespace {

// The whole text must be a number above zero: "20000000" is taken, while "soon", "5s", "0" and ""
// give nullopt.
std::optional<int64_t> PositiveNumber(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

ServiceNotifier ServiceNotifier::FromEnvironment() {
  const char* socket = std::getenv("NOTIFY_SOCKET");
  std::optional<int64_t> watchdog = PositiveNumber(std::getenv("WATCHDOG_USEC"));
  std::optional<int64_t> watchdog_pid = PositiveNumber(std::getenv("WATCHDOG_PID"));
  // An interval addressed to another process is dropped; an absent or unreadable WATCHDOG_PID
  // leaves it in force.
  if (watchdog_pid && *watchdog_pid != getpid()) watchdog.reset();
  // Copies the socket name before unsetenv below, which may invalidate the pointer from getenv.
  ServiceNotifier notifier(socket != nullptr ? socket : "", watchdog.value_or(0));
  unsetenv("NOTIFY_SOCKET");
  unsetenv("WATCHDOG_USEC");
  unsetenv("WATCHDOG_PID");
  return notifier;
}

bool ServiceNotifier::Notify(const std::string& lines) const {
  return enabled() && SendUnixDatagram(socket_, lines);
}

}  // namespace vx
