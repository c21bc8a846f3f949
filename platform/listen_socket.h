#ifndef VANTORIX_PLATFORM_LISTEN_SOCKET_H_
#define VANTORIX_PLATFORM_LISTEN_SOCKET_H_

#include <string>

namespace vx {

// A TCP socket listening on `host` (an address or a name that resolves to
// one) and `port` (0: any free port). `fd` is -1 when it could not be made,
// with the reason in `error`; the owner closes it.
struct ListenSocket {
  int fd = -1;
  int port = 0;
  std::string error;
};

ListenSocket ListenTcp(const std::string& host, int port);

// The numeric text of a socket address (a `sockaddr` of AF_INET or AF_INET6):
// "127.0.0.1", "::1"; empty for any other.
std::string SocketAddressText(const void* address);

// Ends both directions of a connected socket without closing it: whoever owns
// the descriptor sees the connection end and closes it.
void ShutDownSocket(int fd);

void CloseSocket(int fd);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_LISTEN_SOCKET_H_
