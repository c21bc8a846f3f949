#ifndef VANTORIX_TESTING_HTTP_TEST_SERVER_H_
#define VANTORIX_TESTING_HTTP_TEST_SERVER_H_

#include <memory>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {

// A real HTTP server on 127.0.0.1 for one test (testing/http_test_server.py
// under /usr/bin/python3, http.server): started in the constructor, ready when
// it returns, killed when the object goes away. `options` as the script takes
// them ("--answers", "500,500,200"; "--silent"; "--tls", CERT, KEY).
class HttpTestServer {
 public:
  explicit HttpTestServer(const std::vector<std::string>& options = {});

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" (https with --tls) followed by `path`.
  std::string Url(const std::string& path) const;
  // The body of the n-th POST received (from 1); empty when it has not
  // arrived within half a minute.
  std::string Body(int n) const;
  // The POSTs received so far.
  int request_count() const;

 private:
  TempDir dir_;
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
  bool tls_ = false;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_HTTP_TEST_SERVER_H_
