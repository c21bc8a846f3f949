/*
 * Binds a non-blocking unix datagram socket at a path and empties it on demand. Datagrams queue in
 * the kernel between calls of Take.
 */
#include "testing/syslog_receiver.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace vx {

SyslogReceiver::SyslogReceiver(std::string path) : path_(std::move(path)) {
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ADD_FAILURE() << "cannot bind " << path_;
  }
}

SyslogReceiver::~SyslogReceiver() {
  close(fd_);
  unlink(path_.c_str());
}

std::vector<std::string> SyslogReceiver::Take() {
  std::vector<std::string> datagrams;
  char buffer[65536];
  for (;;) {
    ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    // With an empty queue recv returns -1 at once, which ends the loop. A datagram of length zero
    // returns 0 and is kept as an empty string.
    if (n < 0) return datagrams;
    datagrams.emplace_back(buffer, static_cast<size_t>(n));
  }
}

}  // namespace vx
