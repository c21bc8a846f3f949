#ifndef VANTORIX_PLATFORM_UNIX_DATAGRAM_H_
#define VANTORIX_PLATFORM_UNIX_DATAGRAM_H_

#include <string>
#include <string_view>

namespace vx {

// Sends `datagram` to the unix datagram socket `socket_path`: a file system
// path, or, when it begins with "@", the abstract socket named by the rest
// (as systemd's NOTIFY_SOCKET may name one). False when the name is too long
// or the socket cannot be reached; nothing waits for a reader.
bool SendUnixDatagram(const std::string& socket_path, std::string_view datagram);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_UNIX_DATAGRAM_H_
