#ifndef VANTORIX_CONSOLE_HTTP_SERVER_H_
#define VANTORIX_CONSOLE_HTTP_SERVER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace vx {

// One request as the console's routes see it.
struct HttpRequest {
  std::string method;
  std::string path;
  // The peer's address, numeric ("127.0.0.1", "::1").
  std::string client_address;
  std::vector<std::pair<std::string, std::string>> headers;
  // The query's fields and, for a form POST, the form's.
  std::map<std::string, std::string> params;
  std::string body;
  // The body was larger than the handler's limit and was not read.
  bool body_refused = false;

  // The first header of that name (letter case ignored), else "".
  std::string Header(std::string_view name) const;
  std::string Param(const std::string& name) const;
  bool HasParam(const std::string& name) const { return params.count(name) != 0; }
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  void SetHeader(std::string name, std::string value);
  void SetContent(std::string content, const std::string& type);
};

// What an HttpServer serves.
class HttpHandler {
 public:
  virtual ~HttpHandler() = default;
  // Asked once the head is read and before any byte of the body: how many body
  // bytes this request may send. A request that announces more, or sends more
  // whatever its framing, is handed to Handle with body_refused set and its
  // body is not read any further.
  virtual size_t BodyLimit(const HttpRequest& head) = 0;
  // Fills the response. Called from several threads at once.
  virtual void Handle(const HttpRequest& request, HttpResponse& response) = 0;
};

// What one client can take of the server.
struct HttpLimits {
  unsigned max_connections = 256;
  unsigned max_connections_per_address = 32;
  // From the first byte of a request (or the end of the one before on the
  // same connection) to the end of its head, whatever the pace.
  int64_t head_deadline_ms = 10'000;
  // A connection that sends nothing for this long is closed.
  unsigned idle_timeout_s = 30;
  // Each connection's buffer; the head (request line and headers) must fit in it.
  size_t connection_memory = 32 << 10;
  size_t max_headers = 100;
};

// An HTTP/1.1 server (libmicrohttpd): a thread for each connection, so slow
// clients never hold back others; bodies and heads bounded as HttpLimits and
// the handler say; no content coding is ever undone. Bodies are never
// decompressed.
class HttpServer {
 public:
  // REQUIRES: `handler` and `clock` outlive the server. The head deadline is
  // measured on the clock's monotonic time.
  HttpServer(HttpHandler* handler, Clock* clock, HttpLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Serves on `host`:`port` (0: any free port), over TLS when `tls_cert_pem`
  // and `tls_key_pem` (PEM texts) are given. The port served on, or -1 with
  // the reason in `error`.
  int Start(const std::string& host, int port, const std::string& tls_cert_pem,
            const std::string& tls_key_pem, std::string* error);
  // Ends every connection and the server's threads.
  void Stop();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vx

#endif  // VANTORIX_CONSOLE_HTTP_SERVER_H_
