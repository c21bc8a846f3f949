#include "platform/syslog_socket.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace vx {
namespace {

constexpr int kFacilityDaemon = 3;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool SendSyslog(const std::string& socket_path, SyslogSeverity severity, const std::string& ident,
                const LocalDateTime& at, const std::string& message) {
  sockaddr_un address{};
  if (socket_path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  char head[64];
  std::snprintf(head, sizeof head, "<%d>%s %2d %02d:%02d:%02d ",
                kFacilityDaemon * 8 + static_cast<int>(severity), kMonths[(at.month - 1) % 12],
                at.day, at.hour, at.minute, at.second);
  std::string datagram =
      head + ident + "[" + std::to_string(static_cast<long>(getpid())) + "]: " + message;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ssize_t sent = sendto(fd, datagram.data(), datagram.size(), 0,
                        reinterpret_cast<const sockaddr*>(&address), sizeof address);
  close(fd);
  return sent == static_cast<ssize_t>(datagram.size());
}

}  // namespace vx
