/*
 * Opens listening TCP sockets and turns socket addresses into text. ListenTcp walks the addresses
 * the host resolves to and stops at the first that can be bound and listened on. A failed bind or
 * listen closes its descriptor and leaves a reason, which a later success clears.
 */
#include "platform/listen_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace vx {

ListenSocket ListenTcp(const std::string& host, int port) {
  ListenSocket result;
  addrinfo hints{};
  // Both IPv4 and IPv6 addresses are tried, in the order getaddrinfo returns them.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (int code = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
      code != 0) {
    result.error = gai_strerror(code);
    return result;
  }
  for (addrinfo* at = found; at != nullptr && result.fd < 0; at = at->ai_next) {
    int fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    int on = 1;
    // Lets a restarted service bind its port while old connections still linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // getsockname tells the port really bound, which differs from the one asked for when that was
    // 0.
    if (bind(fd, at->ai_addr, at->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
      result.fd = fd;
      result.port =
          ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    } else {
      // The reason is taken before close(), which may change errno.
      result.error = std::strerror(errno);
      close(fd);
    }
  }
  freeaddrinfo(found);
  if (result.fd >= 0) result.error.clear();
  return result;
}

std::string SocketAddressText(const void* address) {
  const auto* any = static_cast<const sockaddr*>(address);
  if (any == nullptr || (any->sa_family != AF_INET && any->sa_family != AF_INET6)) return "";
  char text[NI_MAXHOST];
  // The length follows the family, so `address` must point to a complete sockaddr_in or
  // sockaddr_in6.
  socklen_t length = any->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
  if (getnameinfo(any, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) return "";
  return text;
}

void ShutDownSocket(int fd) { shutdown(fd, SHUT_RDWR); }

void CloseSocket(int fd) { close(fd); }

}  // namespace vx
