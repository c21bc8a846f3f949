/*
 * Formats one log entry as a single syslog datagram, with priority, time stamp, ident and process
 * id before the message, and hands it to the unix datagram sender, whose result is returned.
 */
#include "platform/syslog_socket.h"

#include <unistd.h>

#include <cstdio>

#include "platform/unix_datagram.h"

namespace vx {
namespace {

constexpr int kFacilityDaemon = 3;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool SendSyslog(const std::string& socket_path, SyslogSeverity severity, const std::string& ident,
                const LocalDateTime& at, const std::string& message) {
  char head[64];
  // The priority is facility times 8 plus severity: 3 * 8 + 3 = 27 for an error. %2d pads the day
  // with a blank, as in "Apr  5".
  std::snprintf(head, sizeof head, "<%d>%s %2d %02d:%02d:%02d ",
                kFacilityDaemon * 8 + static_cast<int>(severity), kMonths[(at.month - 1) % 12],
                at.day, at.hour, at.minute, at.second);
  std::string datagram =
      head + ident + "[" + std::to_string(static_cast<long>(getpid())) + "]: " + message;
  return SendUnixDatagram(socket_path, datagram);
}

}  // namespace vx
