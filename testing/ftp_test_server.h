#ifndef VANTORIX_TESTING_FTP_TEST_SERVER_H_
#define VANTORIX_TESTING_FTP_TEST_SERVER_H_

#include <memory>
#include <string>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {

// A real FTP server on 127.0.0.1 for one test (testing/ftp_test_server.py under
// /usr/bin/python3, pyftpdlib): the user "tester", password "secret", logs in to `root()`.
// Started in the constructor, ready when it returns, killed when the object goes away.
class FtpTestServer {
 public:
  // `mode` as the script takes it: "serve", "list", "silent", "drop", "tls",
  // "ftps" (the TLS modes with a self-signed certificate made in the server's folder) or "proxy".
  explicit FtpTestServer(const std::string& mode = "serve");

  int port() const { return port_; }
  // The server's folder of the test user, without a trailing "/".
  std::string root() const { return dir_.File("root"); }
  // Proxy mode: the targets of the CONNECT requests tunnelled so far, one a line.
  std::string Connects() const { return ReadWholeFile(dir_.File("connects")); }
  // FTP modes: every command line the server received so far, one a line ("" before the first).
  std::string Commands() const { return ReadWholeFile(dir_.File("commands")); }

 private:
  TempDir dir_;
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_FTP_TEST_SERVER_H_
