#ifndef VANTORIX_PLATFORM_HTTP_POST_H_
#define VANTORIX_PLATFORM_HTTP_POST_H_

#include <atomic>
#include <string>

namespace vx {

struct HttpPostOptions {
  // The most one try may take, connection and answer included.
  int timeout_ms = 10'000;
  // HTTPS: check the server's certificate against the system's store and the
  // server's name; false accepts any certificate (a self-signed one).
  bool check_certificate = true;
  // When set and it turns true, the try ends at once (the sender is stopping).
  const std::atomic<bool>* cancel = nullptr;
};

// What one try came to. `answered` is true when the server sent an HTTP
// status (`status`); `error` says why not otherwise, never naming the URL's
// path or query.
struct HttpPostResult {
  bool answered = false;
  long status = 0;
  bool timed_out = false;
  std::string error;

  bool succeeded() const { return answered && status >= 200 && status < 300; }
};

// POSTs `json` (Content-Type application/json) to an http or https `url`,
// once: no redirect is followed and no other scheme is spoken. Safe to call
// from any thread; blocks for at most about `timeout_ms`.
HttpPostResult HttpPostJson(const std::string& url, const std::string& json,
                            const HttpPostOptions& options);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_HTTP_POST_H_
