#ifndef VANTORIX_TESTING_SMTP_TEST_SERVER_H_
#define VANTORIX_TESTING_SMTP_TEST_SERVER_H_

#include <memory>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {

// A real SMTP server on 127.0.0.1 for one test (testing/smtp_test_server.py
// under /usr/bin/python3, aiosmtpd): started in the constructor, ready when
// it returns, killed when the object goes away. Modes: "save",
// "refuse-rcpt", "silent", "close-after-data"; `options` as the script takes
// them ("--auth", "user:password").
class SmtpTestServer {
 public:
  explicit SmtpTestServer(const std::string& mode = "save",
                          const std::vector<std::string>& options = {});

  int port() const { return port_; }
  // The summary of the n-th message received (from 1), as the email package
  // parsed it: "mail_from: ...", "rcpt: ...", "header Name: value", per part
  // "part I type charset encoding filename" and "text I ..." or "data I hex".
  // Empty when it has not arrived within a few seconds.
  std::string Message(int n) const;
  int message_count() const;
  int connection_count() const;

 private:
  TempDir dir_;
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_SMTP_TEST_SERVER_H_
