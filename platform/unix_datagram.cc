/*
 * Sends one datagram through a socket that is opened and closed within the call.
 */
#include "platform/unix_datagram.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace vx {

bool SendUnixDatagram(const std::string& socket_path, std::string_view datagram) {
  sockaddr_un address{};
  // The name must be shorter than sun_path, so that the zeroed structure ends it with a NUL.
  if (socket_path.empty() || socket_path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket_path.data(), socket_path.size());
  socklen_t length = sizeof address;
  if (socket_path[0] == '@') {
    // An abstract name is the bytes after a leading NUL, exactly as long as given.
    address.sun_path[0] = '\0';
    // "@vx" counts three bytes: NUL, "v" and "x". With the full structure size the zeros after
    // them would belong to the name.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket_path.size());
  }
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ssize_t sent = sendto(fd, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&address), length);
  close(fd);
  return sent == static_cast<ssize_t>(datagram.size());
}

}  // namespace vx
