#include "console/console_server.h"

#include "console/console_pages.h"
#include "console/password_file.h"

namespace vx {
namespace {

constexpr char kHtml[] = "text/html; charset=utf-8";

// JSON that is safe inside any HTML context too: <, > and & only ever occur in
// strings, where their \u escapes mean the same.
void SendJson(httplib::Response& response, const ApiReply& reply) {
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
  response.set_content(safe, "application/json; charset=utf-8");
}

std::string CookieValue(const httplib::Request& request, const std::string& name) {
  std::string cookies = request.get_header_value("Cookie");
  size_t at = 0;
  while (at < cookies.size()) {
    size_t end = cookies.find(';', at);
    if (end == std::string::npos) end = cookies.size();
    std::string pair = cookies.substr(at, end - at);
    size_t first = pair.find_first_not_of(' ');
    if (first != std::string::npos) pair.erase(0, first);
    if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
    at = end + 1;
  }
  return "";
}

void Redirect(httplib::Response& response, const std::string& to) {
  response.status = 303;
  response.set_header("Location", to);
}

}  // namespace

ConsoleServer::ConsoleServer(std::string home, Clock* clock, bool secure_cookie)
    : home_(home),
      clock_(clock),
      secure_cookie_(secure_cookie),
      api_(home, clock),
      sessions_(clock),
      guard_(clock) {}

std::optional<Session> ConsoleServer::Require(const httplib::Request& request,
                                              httplib::Response& response, bool page) {
  std::optional<Session> session = sessions_.Find(CookieValue(request, kCookieName));
  if (!session) {
    if (page) {
      Redirect(response, "/login");
    } else {
      SendJson(response, ApiReply{401, {{"error", "log in first"}}});
    }
    return std::nullopt;
  }
  if (request.method == "POST" &&
      !CsrfTokenMatches(*session, request.get_header_value("X-CSRF-Token"))) {
    SendJson(response, ApiReply{403, {{"error", "the CSRF token is missing or wrong"}}});
    return std::nullopt;
  }
  return session;
}

void ConsoleServer::Login(const httplib::Request& request, httplib::Response& response) {
  if (int64_t wait_ms = guard_.WaitMs(); wait_ms > 0) {
    response.status = 429;
    response.set_header("Retry-After", std::to_string((wait_ms + 999) / 1000));
    response.set_content(LoginPage("Too many failed logins: try again in " +
                                   std::to_string((wait_ms + 999) / 1000) + " s."),
                         kHtml);
    return;
  }
  if (!CheckConsolePassword(home_, request.get_param_value("password"))) {
    guard_.Failed();
    response.status = 401;
    response.set_content(LoginPage("Wrong password."), kHtml);
    return;
  }
  guard_.Succeeded();
  Session session = sessions_.Create();
  response.set_header("Set-Cookie", std::string(kCookieName) + "=" + session.id +
                                        "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                                        std::to_string(SessionStore::kLifetimeMs / 1000) +
                                        (secure_cookie_ ? "; Secure" : ""));
  Redirect(response, "/");
}

void ConsoleServer::Mount(httplib::Server& server) {
  server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                              {"X-Frame-Options", "DENY"},
                              {"Referrer-Policy", "no-referrer"},
                              {"Cache-Control", "no-store"},
                              {"Content-Security-Policy",
                               "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
                               "form-action 'self'"}});
  // A store that fails under a request (a locked or unreadable hive) answers
  // 500 with the reason, as vxctl would say it.
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        std::string what = "unknown error";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& exception) {
          what = exception.what();
        } catch (...) {
        }
        SendJson(response, ApiReply{500, {{"error", what}}});
      });
  server.Get("/login", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(LoginPage(""), kHtml);
  });
  server.Post("/login", [this](const httplib::Request& request, httplib::Response& response) {
    Login(request, response);
  });
  server.Post("/logout", [this](const httplib::Request& request, httplib::Response& response) {
    if (!Require(request, response, false)) return;
    sessions_.Remove(CookieValue(request, kCookieName));
    response.set_header(
        "Set-Cookie", std::string(kCookieName) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    SendJson(response, ApiReply{200, {{"message", "logged out"}}});
  });
  server.Get("/static/console.css", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(ConsoleStyle(), "text/css; charset=utf-8");
  });
  server.Get("/static/console.js",
             [this](const httplib::Request& request, httplib::Response& response) {
               if (!Require(request, response, true)) return;
               response.set_content(ConsoleScript(), "text/javascript; charset=utf-8");
             });
  auto page = [this](const char* name, const char* job_param) {
    return [this, name, job_param](const httplib::Request& request, httplib::Response& response) {
      std::optional<Session> session = Require(request, response, true);
      if (!session) return;
      std::string job = job_param != nullptr ? request.get_param_value(job_param) : "";
      response.set_content(ConsolePage(name, job, session->csrf), kHtml);
    };
  };
  server.Get("/", page("dashboard", nullptr));
  server.Get("/job", page("job", "name"));
  server.Get("/log", page("log", "job"));
  server.Get("/transfer", page("transfer", nullptr));

  server.Get("/api/session", [this](const httplib::Request& request, httplib::Response& response) {
    std::optional<Session> session = Require(request, response, false);
    if (session) SendJson(response, ApiReply{200, {{"csrf", session->csrf}}});
  });
  server.Get("/api/jobs", [this](const httplib::Request& request, httplib::Response& response) {
    if (Require(request, response, false)) SendJson(response, api_.Overview());
  });
  server.Get("/api/job", [this](const httplib::Request& request, httplib::Response& response) {
    if (Require(request, response, false)) {
      SendJson(response, api_.Job(request.get_param_value("name")));
    }
  });
  server.Get("/api/log", [this](const httplib::Request& request, httplib::Response& response) {
    if (!Require(request, response, false)) return;
    int64_t from = -1;
    try {
      if (request.has_param("from")) from = std::stoll(request.get_param_value("from"));
    } catch (const std::exception&) {
      SendJson(response, ApiReply{400, {{"error", "from takes a byte offset"}}});
      return;
    }
    SendJson(response, api_.Log(request.get_param_value("job"), from));
  });
  server.Post(
      "/api/job/save", [this](const httplib::Request& request, httplib::Response& response) {
        if (!Require(request, response, false)) return;
        nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
        if (body.is_discarded() || !body.is_object() || !body.contains("values")) {
          SendJson(response, ApiReply{400, {{"error", "send {\"values\": {name: text, ...}}"}}});
          return;
        }
        SendJson(response, api_.Save(request.get_param_value("name"), body["values"]));
      });
  server.Post("/api/job/action", [this](const httplib::Request& request,
                                        httplib::Response& response) {
    if (!Require(request, response, false)) return;
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() ||
        !body.value("job", nlohmann::json()).is_string() ||
        !body.value("action", nlohmann::json()).is_string()) {
      SendJson(response,
               ApiReply{400, {{"error", "send {\"job\": name, \"action\": run|hold|release}"}}});
      return;
    }
    SendJson(response, api_.Action(body["job"], body["action"]));
  });
  server.Post("/api/import", [this](const httplib::Request& request, httplib::Response& response) {
    if (!Require(request, response, false)) return;
    SendJson(response, api_.Import(request.get_param_value("kind"), request.body,
                                   request.get_param_value("replace") == "1"));
  });
  server.Get("/api/export", [this](const httplib::Request& request, httplib::Response& response) {
    if (!Require(request, response, false)) return;
    std::string kind = request.get_param_value("kind");
    std::string content;
    ApiReply reply = api_.Export(kind, &content);
    if (reply.status != 200) {
      SendJson(response, reply);
      return;
    }
    response.set_header("Content-Disposition", kind == "reg"
                                                   ? "attachment; filename=\"vantorix-jobs.reg\""
                                                   : "attachment; filename=\"vantorix-jobs.vxj\"");
    response.set_content(content, "application/octet-stream");
  });
  server.Get("/metrics", [this](const httplib::Request&, httplib::Response& response) {
    response.set_content(api_.Metrics(), "text/plain; version=0.0.4; charset=utf-8");
  });
}

}  // namespace vx
