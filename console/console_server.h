#ifndef VANTORIX_CONSOLE_CONSOLE_SERVER_H_
#define VANTORIX_CONSOLE_CONSOLE_SERVER_H_

#include <functional>
#include <map>
#include <optional>
#include <semaphore>
#include <string>
#include <utility>
#include <vector>

#include "console/console_api.h"
#include "console/http_server.h"
#include "console/login_guard.h"
#include "console/run_history_api.h"
#include "console/session_store.h"
#include "platform/clock.h"

namespace vx {

// The console's routes: the login, the pages, the JSON API under /api/ and
// /metrics. Everything but the login page, the style sheet and /metrics needs
// a session; every POST but the login needs the session's CSRF token in the
// header X-CSRF-Token. Every request must name one of the host names in its
// Host header, and a POST that carries an Origin must come from the console
// itself. Only a request with a session may send a body, the login form
// excepted. The session cookie is HttpOnly, SameSite=Strict, expires with
// the session and is Secure over TLS.
class ConsoleServer : public HttpHandler {
 public:
  static constexpr char kCookieName[] = "vxsession";
  // Uploads (.reg and job list files) and other bodies of a session.
  static constexpr size_t kMaxBodyBytes = 16 << 20;
  static constexpr size_t kLoginFormBytes = 4 << 10;
  // Each password check takes the hash's 64 MiB: no more at once than this,
  // whatever the number of clients and addresses.
  static constexpr int kParallelPasswordChecks = 2;

  // `host_names`: what a request's Host may name (the address listened on
  // and the names it is reached by); `tls`: served over TLS.
  ConsoleServer(std::string home, Clock* clock, bool tls, std::vector<std::string> host_names);

  size_t BodyLimit(const HttpRequest& head) override;
  void Handle(const HttpRequest& request, HttpResponse& response) override;

 private:
  using Route = std::function<void(const HttpRequest&, HttpResponse&)>;

  void AddRoutes();
  void Add(const char* method, const char* path, Route route);
  // The request's session, or nullopt after answering it (a redirect to the
  // login page for a page, 401 for the API, 403 for a change without a valid
  // CSRF token).
  std::optional<Session> Require(const HttpRequest& request, HttpResponse& response, bool page);
  void Login(const HttpRequest& request, HttpResponse& response);

  std::string home_;
  Clock* clock_;
  bool tls_;
  std::vector<std::string> host_names_;
  ConsoleApi api_;
  RunHistoryApi history_;
  SessionStore sessions_;
  LoginGuard guard_;
  std::counting_semaphore<kParallelPasswordChecks> password_checks_{kParallelPasswordChecks};
  std::map<std::pair<std::string, std::string>, Route> routes_;
};

}  // namespace vx

#endif  // VANTORIX_CONSOLE_CONSOLE_SERVER_H_
