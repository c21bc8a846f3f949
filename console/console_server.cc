/*
 * Answers the console's HTTP requests with pages, scripts, style sheets or JSON. BodyLimit sets
 * the body size from the request head alone; Handle runs the checks common to all routes and then
 * calls the handler that AddRoutes registered for the method and path. A handler that needs a
 * login calls Require first and stops if it returns nothing, because the refusal is then already
 * in the response. These parts share the session store: Login creates a session, Require and
 * BodyLimit find it by cookie, and logout removes it. The job data itself comes from api_ and
 * history_.
 */
#include "console/console_server.h"

#include "console/console_layout.h"
#include "console/console_pages.h"
#include "console/job_admin_page.h"
#include "console/password_file.h"
#include "console/request_checks.h"
#include "console/run_history_script.h"

namespace vx {
namespace {

constexpr char kHtml[] = "text/html; charset=utf-8";

// JSON that is safe inside any HTML context too: <, > and & only ever occur in
// strings, where their \u escapes mean the same.
void SendJson(HttpResponse& response, const ApiReply& reply) {
  // The replace handler turns invalid UTF-8 into the replacement character. The default would
  // throw, and Handle also calls this from its catch blocks, where nothing would catch it.
  std::string text = reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string safe;
  safe.reserve(text.size());
  for (char c : text) {
    if (c == '<') {
      safe += "\\u003c";
    } else if (c == '>') {
      safe += "\\u003e";
    } else if (c == '&') {
      safe += "\\u0026";
    } else {
      safe += c;
    }
  }
  response.status = reply.status;
  response.SetContent(safe, "application/json; charset=utf-8");
}

std::string SessionId(const HttpRequest& request) {
  return CookieValue(request.Header("Cookie"), ConsoleServer::kCookieName);
}

void Redirect(HttpResponse& response, const std::string& to) {
  // 303 makes the browser follow with a GET, even when it answers the login POST.
  response.status = 303;
  response.SetHeader("Location", to);
}

}  // namespace

// history_ takes the planner from api_, so api_ must be declared before it in the class: members
// are built in declaration order, whatever the order of this list.
ConsoleServer::ConsoleServer(std::string home, Clock* clock, bool tls,
                             std::vector<std::string> host_names)
    : home_(home),
      clock_(clock),
      tls_(tls),
      host_names_(std::move(host_names)),
      api_(home, clock),
      history_(home, clock, api_.planner()),
      sessions_(clock),
      guard_(clock) {
  // The handlers capture this, so the server must stay at its address for as long as its routes
  // are in use.
  AddRoutes();
}

// Only the login form may bring a body without a session, and only a small one; other requests
// without a live session get a limit of 0.
size_t ConsoleServer::BodyLimit(const HttpRequest& head) {
  if (head.method == "POST" && head.path == "/login") return kLoginFormBytes;
  return sessions_.Find(SessionId(head)) ? kMaxBodyBytes : 0;
}

void ConsoleServer::Handle(const HttpRequest& request, HttpResponse& response) {
  response.headers = {{"X-Content-Type-Options", "nosniff"},
                      {"X-Frame-Options", "DENY"},
                      // Not no-referrer: under it a browser sends "Origin: null" with
                      // the login form, which the Origin check must refuse.
                      {"Referrer-Policy", "same-origin"},
                      {"Cache-Control", "no-store"},
                      {"Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
                       "form-action 'self'"}};
  std::string host = request.Header("Host");
  if (!IsAllowedHost(host, host_names_)) {
    SendJson(response, ApiReply{421, {{"error", "this console is not reached by that name"}}});
    return;
  }
  // This covers the login form too, which has no CSRF token. GET requests pass both this check and
  // the token check in Require, so a route that changes something must be a POST.
  if (request.method == "POST" && !IsSameOrigin(request.Header("Origin"), host, tls_)) {
    SendJson(response,
             ApiReply{403, {{"error", "a change must come from the console's own pages"}}});
    return;
  }
  if (request.body_refused) {
    // The session is checked before the size is blamed. Without a live session the limit is 0, so
    // an import after the session ran out ends up here, and 401 sends the user to the login page
    // where 413 would mislead. The login form has no session to check.
    if (request.path != "/login" && !Require(request, response, false)) return;
    SendJson(response, ApiReply{413, {{"error", "the request body is too large"}}});
    return;
  }
  // Paths match exactly, and a HEAD request runs the GET handler.
  auto route = routes_.find({request.method == "HEAD" ? "GET" : request.method, request.path});
  if (route == routes_.end()) {
    response.status = 404;
    return;
  }
  // A store that fails under a request (a locked or unreadable hive) answers
  // 500 with the reason, as vxctl would say it.
  try {
    route->second(request, response);
  } catch (const std::exception& exception) {
    SendJson(response, ApiReply{500, {{"error", exception.what()}}});
  } catch (...) {
    SendJson(response, ApiReply{500, {{"error", "unknown error"}}});
  }
}

void ConsoleServer::Add(const char* method, const char* path, Route route) {
  // Adding the same method and path twice replaces the earlier handler.
  routes_[{method, path}] = std::move(route);
}

// An empty result means the response is already filled in, so the caller must return without
// touching it. With page set the browser is redirected to the login form; without it the caller
// gets a 401 in JSON, which the script's api() turns into the same move.
std::optional<Session> ConsoleServer::Require(const HttpRequest& request, HttpResponse& response,
                                              bool page) {
  std::optional<Session> session = sessions_.Find(SessionId(request));
  if (!session) {
    if (page) {
      Redirect(response, "/login");
    } else {
      SendJson(response, ApiReply{401, {{"error", "log in first"}}});
    }
    return std::nullopt;
  }
  if (request.method == "POST" && !CsrfTokenMatches(*session, request.Header("X-CSRF-Token"))) {
    SendJson(response, ApiReply{403, {{"error", "the CSRF token is missing or wrong"}}});
    return std::nullopt;
  }
  return session;
}

void ConsoleServer::Login(const HttpRequest& request, HttpResponse& response) {
  LoginAttempt attempt = guard_.Try(request.client_address, [&] {
    // Limits how many password checks run at the same time; further logins wait here for their
    // turn.
    password_checks_.acquire();
    bool right = CheckConsolePassword(home_, request.Param("password"));
    password_checks_.release();
    return right;
  });
  // The wait is tested before the password result, so an attempt that must wait gets no session.
  // Milliseconds are rounded up to whole seconds: 1 gives 1, 1500 gives 2 and 2000 gives 2, so the
  // client is never told to come back too early.
  if (int64_t wait_ms = attempt.wait_ms; wait_ms > 0) {
    response.status = 429;
    response.SetHeader("Retry-After", std::to_string((wait_ms + 999) / 1000));
    response.SetContent(LoginPage("Too many failed logins: try again in " +
                                  std::to_string((wait_ms + 999) / 1000) + " s."),
                        kHtml);
    return;
  }
  if (!attempt.accepted) {
    response.status = 401;
    response.SetContent(LoginPage("Wrong password."), kHtml);
    return;
  }
  Session session = sessions_.Create();
  // Max-Age follows the session store's own lifetime, so cookie and session last equally long from
  // login. Secure is set only under TLS, because a browser does not send such a cookie back over
  // plain HTTP.
  response.SetHeader("Set-Cookie", std::string(kCookieName) + "=" + session.id +
                                       "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                                       std::to_string(SessionStore::kLifetimeMs / 1000) +
                                       (tls_ ? "; Secure" : ""));
  Redirect(response, "/");
}

void ConsoleServer::AddRoutes() {
  Add("GET", "/login", [](const HttpRequest&, HttpResponse& response) {
    response.SetContent(LoginPage(""), kHtml);
  });
  Add("POST", "/login",
      [this](const HttpRequest& request, HttpResponse& response) { Login(request, response); });
  Add("POST", "/logout", [this](const HttpRequest& request, HttpResponse& response) {
    if (!Require(request, response, false)) return;
    // Removing the session ends the login even if a client keeps the cookie. The cookie set below
    // must have the same name and path as the one from Login, or the browser would not delete that
    // one.
    sessions_.Remove(SessionId(request));
    response.SetHeader(
        "Set-Cookie", std::string(kCookieName) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    SendJson(response, ApiReply{200, {{"message", "logged out"}}});
  });
  // Needs no session because the login page uses this sheet too. The layout style must follow the
  // base style, since it overrides rules of equal weight.
  Add("GET", "/static/console.css", [](const HttpRequest&, HttpResponse& response) {
    response.SetContent(std::string(ConsoleStyle()) + ConsoleLayoutStyle() + RunHistoryStyle(),
                        "text/css; charset=utf-8");
  });
  Add("GET", "/static/console.js", [this](const HttpRequest& request, HttpResponse& response) {
    if (!Require(request, response, true)) return;
    response.SetContent(ConsoleScript(), "text/javascript; charset=utf-8");
  });
  Add("GET", "/static/job-admin.js", [this](const HttpRequest& request, HttpResponse& response) {
    if (!Require(request, response, true)) return;
    response.SetContent(JobAdminScript(), "text/javascript; charset=utf-8");
  });
  Add("GET", "/static/runs.js", [this](const HttpRequest& request, HttpResponse& response) {
    if (!Require(request, response, true)) return;
    response.SetContent(RunHistoryScript(), "text/javascript; charset=utf-8");
  });
  // Makes the handler for one page. It keeps the bare pointers, so both arguments must outlive the
  // routes, as string literals do. A null job_param gives an empty job; /job reads the job from
  // "name" and /log from "job".
  auto page = [this](const char* name, const char* job_param) {
    return [this, name, job_param](const HttpRequest& request, HttpResponse& response) {
      std::optional<Session> session = Require(request, response, true);
      if (!session) return;
      std::string job = job_param != nullptr ? request.Param(job_param) : "";
      response.SetContent(ConsolePage(name, job, session->csrf), kHtml);
    };
  };
  Add("GET", "/", page("dashboard", nullptr));
  Add("GET", "/job", page("job", "name"));
  Add("GET", "/log", page("log", "job"));
  Add("GET", "/transfer", page("transfer", nullptr));
  Add("GET", "/new-job", page("new-job", nullptr));

  Add("GET", "/api/session", [this](const HttpRequest& request, HttpResponse& response) {
    std::optional<Session> session = Require(request, response, false);
    if (session) SendJson(response, ApiReply{200, {{"csrf", session->csrf}}});
  });
  Add("GET", "/api/jobs", [this](const HttpRequest& request, HttpResponse& response) {
    if (Require(request, response, false)) SendJson(response, api_.Overview());
  });
  Add("GET", "/api/job", [this](const HttpRequest& request, HttpResponse& response) {
    if (Require(request, response, false)) {
      SendJson(response, api_.Job(request.Param("name")));
    }
  });
  Add("GET", "/api/log", [this](const HttpRequest& request, HttpResponse& response) {
    if (!Require(request, response, false)) return;
    // Without the parameter the value is -1, the same as the script's first poll sends. An empty,
    // non-numeric or too large number makes stoll throw and is answered with 400.
    int64_t from = -1;
    try {
      if (request.HasParam("from")) from = std::stoll(request.Param("from"));
    } catch (const std::exception&) {
      SendJson(response, ApiReply{400, {{"error", "from takes a byte offset"}}});
      return;
    }
    SendJson(response, api_.Log(request.Param("job"), from));
  });
  Add("GET", "/api/job/runs", [this](const HttpRequest& request, HttpResponse& response) {
    if (!Require(request, response, false)) return;
    SendJson(response, history_.Runs(request.Param("name"), request.Param("last")));
  });
  Add("GET", "/api/run/output", [this](const HttpRequest& request, HttpResponse& response) {
    if (!Require(request, response, false)) return;
    SendJson(response,
             history_.Output(request.Param("job"), request.Param("run"), request.Param("from")));
  });
  Add("GET", "/api/timeline", [this](const HttpRequest& request, HttpResponse& response) {
    if (Require(request, response, false)) SendJson(response, history_.Timeline());
  });
  Add("POST", "/api/job/save", [this](const HttpRequest& request, HttpResponse& response) {
    if (!Require(request, response, false)) return;
    // The false argument makes a syntax error come back as a discarded value. As an exception it
    // would reach Handle and become a 500 instead of a 400.
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("values")) {
      SendJson(response, ApiReply{400, {{"error", "send {\"values\": {name: text, ...}}"}}});
      return;
    }
    SendJson(response, api_.Save(request.Param("name"), body["values"]));
  });
  Add("POST", "/api/job/action", [this](const HttpRequest& request, HttpResponse& response) {
    if (!Require(request, response, false)) return;
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    // The object test must come first, because value() throws on other types. A missing key yields
    // null, which fails is_string, so both conversions below are sure to find strings.
    if (body.is_discarded() || !body.is_object() ||
        !body.value("job", nlohmann::json()).is_string() ||
        !body.value("action", nlohmann::json()).is_string()) {
      SendJson(response,
               ApiReply{400, {{"error", "send {\"job\": name, \"action\": run|hold|release}"}}});
      return;
    }
    SendJson(response, api_.Action(body["job"], body["action"]));
  });
  // New, copy, rename and remove (console/job_admin_api.cc).
  for (auto [path, call] : {std::pair{"/api/job/new", &ConsoleApi::NewJob},
                            {"/api/job/copy", &ConsoleApi::CopyJob},
                            {"/api/job/rename", &ConsoleApi::RenameJob},
                            {"/api/job/remove", &ConsoleApi::RemoveJob}}) {
    Add("POST", path, [this, call](const HttpRequest& request, HttpResponse& response) {
      if (!Require(request, response, false)) return;
      // A body that does not parse is passed on as a discarded value, so the four methods must
      // test for it themselves.
      SendJson(response, (api_.*call)(nlohmann::json::parse(request.body, nullptr, false)));
    });
  }
  Add("POST", "/api/import", [this](const HttpRequest& request, HttpResponse& response) {
    if (!Require(request, response, false)) return;
    SendJson(response,
             api_.Import(request.Param("kind"), request.body, request.Param("replace") == "1"));
  });
  Add("GET", "/api/export", [this](const HttpRequest& request, HttpResponse& response) {
    if (!Require(request, response, false)) return;
    std::string kind = request.Param("kind");
    std::string content;
    ApiReply reply = api_.Export(kind, &content);
    // Only a 200 sends the file; otherwise the reply goes out as JSON before any download header
    // is set.
    if (reply.status != 200) {
      SendJson(response, reply);
      return;
    }
    response.SetHeader("Content-Disposition", kind == "reg"
                                                  ? "attachment; filename=\"vantorix-jobs.reg\""
                                                  : "attachment; filename=\"vantorix-jobs.vxj\"");
    response.SetContent(content, "application/octet-stream");
  });
  // Served without a session, but the Host check in Handle still applies, so a collector must use
  // an allowed name.
  Add("GET", "/metrics", [this](const HttpRequest&, HttpResponse& response) {
    response.SetContent(api_.Metrics(), "text/plain; version=0.0.4; charset=utf-8");
  });
}

}  // namespace vx
