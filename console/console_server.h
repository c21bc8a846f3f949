#ifndef VANTORIX_CONSOLE_CONSOLE_SERVER_H_
#define VANTORIX_CONSOLE_CONSOLE_SERVER_H_

#include <httplib.h>

#include <optional>
#include <string>

#include "console/console_api.h"
#include "console/login_guard.h"
#include "console/session_store.h"
#include "platform/clock.h"

namespace vx {

// The console's routes on an HTTP server: the login, the pages, the JSON API
// under /api/ and /metrics. Everything but the login page, the style sheet
// and /metrics needs a session; every POST but the login needs the session's
// CSRF token in the header X-CSRF-Token. The session cookie is HttpOnly,
// SameSite=Strict, expires with the session and is Secure over TLS.
class ConsoleServer {
 public:
  static constexpr char kCookieName[] = "vxsession";

  ConsoleServer(std::string home, Clock* clock, bool secure_cookie);

  // Adds the routes and headers to `server`. REQUIRES: this object outlives the
  // server's last request.
  void Mount(httplib::Server& server);

 private:
  // The request's session, or nullopt after answering it (a redirect to the
  // login page for a page, 401 for the API, 403 for a change without a valid
  // CSRF token).
  std::optional<Session> Require(const httplib::Request& request, httplib::Response& response,
                                 bool page);
  void Login(const httplib::Request& request, httplib::Response& response);

  std::string home_;
  Clock* clock_;
  bool secure_cookie_;
  ConsoleApi api_;
  SessionStore sessions_;
  LoginGuard guard_;
};

}  // namespace vx

#endif  // VANTORIX_CONSOLE_CONSOLE_SERVER_H_
