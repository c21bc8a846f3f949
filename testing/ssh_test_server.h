#ifndef VANTORIX_TESTING_SSH_TEST_SERVER_H_
#define VANTORIX_TESTING_SSH_TEST_SERVER_H_

#include <memory>
#include <string>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {

// A real OpenSSH server on 127.0.0.1 for one test: Debian's /usr/sbin/sshd in
// the foreground on a free port, with a configuration and an ed25519 host key
// of its own, password logins only and no PAM. Needs root. Started in the
// constructor, ended when the object goes away (the machine's own sshd, if any,
// is never touched).
class SshTestServer {
 public:
  SshTestServer();
  ~SshTestServer();

  // False (with the reason in error()) when the server could not be started.
  bool ok() const { return port_ != 0; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  // "127.0.0.1:port", as a job names the server.
  std::string Address() const;
  // The line a known_hosts file holds for this server and its host key.
  std::string KnownHostsLine() const;
  // A known_hosts line for this server with another key: what a replaced (or
  // impersonated) server looks like.
  std::string OtherKeyLine() const;

 private:
  TempDir dir_;
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
  std::string error_;
};

// A TCP port on 127.0.0.1 that nothing listened on a moment ago.
int FreeLocalPort();

}  // namespace vx

#endif  // VANTORIX_TESTING_SSH_TEST_SERVER_H_
