/*
 * Starts sshd with generated keys and a configuration of its own on a loopback port, and builds
 * known_hosts lines that match or contradict its host key. The constructor makes the keys first;
 * each attempt then picks a port, writes the configuration and reads sshd's stderr for the
 * outcome. port_ is set only once the listening line was seen, so a nonzero port is the mark of
 * success.
 */
#include "testing/ssh_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace vx {
namespace {

constexpr int kStartTimeoutMs = 10'000;

std::string PublicKey(const std::string& key_file) {
  // The inner find stops at the blank after the type, the outer one at the blank after the key
  // data. In "ssh-ed25519 AAAA note" these are offsets 11 and 16, so 16 characters are kept.
  std::string line = ReadWholeFile(key_file + ".pub");
  // "type base64 comment": the comment is not part of a known_hosts entry.
  size_t blank = line.find(' ', line.find(' ') + 1);
  return line.substr(0, blank);
}

bool MakeKey(const std::string& path, std::string* error) {
  return RunToEnd({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "", "-f", path}, nullptr,
                  error) == 0;
}

}  // namespace

int FreeLocalPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  // sin_port stays 0 from the initializer, which makes the kernel choose a free port; getsockname
  // then reads the choice back. The socket is closed before returning, so nothing reserves the
  // port for the caller.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) close(fd);
  return port;
}

SshTestServer::SshTestServer() {
  if (geteuid() != 0) {
    error_ = "sshd needs root";
    return;
  }
  // sshd's privilege separation folder; the machine's own sshd makes it at start.
  mkdir("/run/sshd", 0755);
  // The configuration names only host_key; other_key exists just for OtherKeyLine.
  if (!MakeKey(dir_.File("host_key"), &error_) || !MakeKey(dir_.File("other_key"), &error_)) {
    return;
  }
  // A port taken between the look and sshd's bind is tried again with another.
  for (int attempt = 0; attempt < 3 && port_ == 0; ++attempt) {
    int port = FreeLocalPort();
    std::string config = dir_.File("sshd_config");
    WriteWholeFile(config, "ListenAddress 127.0.0.1:" + std::to_string(port) +
                               "\n"
                               "HostKey " +
                               dir_.File("host_key") +
                               "\n"
                               "PidFile none\n"
                               "UsePAM no\n"
                               "PasswordAuthentication yes\n"
                               "KbdInteractiveAuthentication no\n"
                               "PubkeyAuthentication no\n"
                               "AuthorizedKeysFile none\n"
                               "PermitRootLogin no\n"
                               "X11Forwarding no\n"
                               "AllowTcpForwarding no\n"
                               "PrintMotd no\n"
                               "LogLevel INFO\n");
    // -D keeps sshd in the foreground, so the child process is the daemon itself, and -e sends its
    // log to stderr, where the wait below looks.
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/sbin/sshd", "-D", "-e", "-f", config});
    std::string listening = "Server listening on 127.0.0.1 port " + std::to_string(port);
    bool up = WaitUntil(
        [&] {
          return process_->Stderr().find(listening) != std::string::npos ||
                 process_->Stderr().find("fatal") != std::string::npos;
        },
        kStartTimeoutMs);
    // The wait also ends on "fatal", so `up` alone does not mean success and the listening line is
    // looked for again.
    if (up && process_->Stderr().find(listening) != std::string::npos) {
      port_ = port;
    } else {
      // This text may remain from an earlier attempt when a later one succeeds, which is why ok()
      // goes by port_.
      error_ = "sshd did not start: " + process_->Stderr();
      process_.reset();
    }
  }
}

SshTestServer::~SshTestServer() {
  if (process_ == nullptr) return;
  process_->Signal(SIGTERM);
  process_->Wait(kStartTimeoutMs);
}

std::string SshTestServer::Address() const { return "127.0.0.1:" + std::to_string(port_); }

std::string SshTestServer::KnownHostsLine() const {
  // The brackets are how known_hosts writes a host with a port other than 22.
  return "[127.0.0.1]:" + std::to_string(port_) + " " + PublicKey(dir_.File("host_key")) + "\n";
}

std::string SshTestServer::OtherKeyLine() const {
  return "[127.0.0.1]:" + std::to_string(port_) + " " + PublicKey(dir_.File("other_key")) + "\n";
}

}  // namespace vx
