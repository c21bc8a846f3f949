#include "console/serve_command.h"

#include <future>
#include <ostream>

#include "console/console_server.h"
#include "console/http_server.h"
#include "console/password_file.h"
#include "ctl/reg_commands.h"
#include "jobs/system/text_file_lines.h"
#include "platform/file_info.h"
#include "platform/secret_input.h"
#include "store/number_text.h"

namespace vx {

bool ParseListen(const std::string& text, std::string* host, int* port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  *host = text.substr(0, colon);
  if (host->front() == '[') {
    if (host->size() < 3 || host->back() != ']') return false;
    *host = host->substr(1, host->size() - 2);
  } else if (host->find(':') != std::string::npos) {
    return false;
  }
  std::optional<int32_t> number = ParseInt32(text.substr(colon + 1));
  if (!number || *number < 0 || *number > 65535) return false;
  *port = *number;
  return true;
}

bool IsLoopback(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  if (host.rfind("127.", 0) != 0) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dots == 3;
}

std::string CheckServeOptions(const ServeOptions& options) {
  std::string host;
  int port = 0;
  if (!ParseListen(options.listen, &host, &port)) {
    return "--listen takes ADDR:PORT, not '" + options.listen + "'";
  }
  bool tls = !options.tls_cert.empty() || !options.tls_key.empty();
  if (tls && (options.tls_cert.empty() || options.tls_key.empty())) {
    return "TLS needs both --tls-cert and --tls-key";
  }
  if (!IsLoopback(host) && !tls && !options.insecure_http) {
    return "listening on " + host +
           " would send the password and the session over the network in clear text: give "
           "--tls-cert and --tls-key, or --insecure-http";
  }
  return "";
}

int ServeCommand(const std::string& home, const ServeOptions& options, std::ostream& out,
                 std::ostream& err) {
  if (std::string why = CheckServeOptions(options); !why.empty()) {
    err << "vxctl: " << why << "\n";
    return kExitUsage;
  }
  if (!StatFile(PasswordFilePath(home))) {
    err << "vxctl: no console password yet: set one with vxctl serve --set-password\n";
    return kExitUsage;
  }
  std::string host;
  int port = 0;
  ParseListen(options.listen, &host, &port);
  bool tls = !options.tls_cert.empty();
  std::string cert, key;
  if (tls) {
    std::optional<std::string> cert_text = ReadFileContents(options.tls_cert);
    std::optional<std::string> key_text = ReadFileContents(options.tls_key);
    if (!cert_text || !key_text) {
      err << "vxctl: cannot use the certificate " << options.tls_cert << " and key "
          << options.tls_key << "\n";
      return kExitUsage;
    }
    cert = std::move(*cert_text);
    key = std::move(*key_text);
  }
  std::vector<std::string> host_names = options.host_names;
  host_names.push_back(host);
  SystemClock clock;
  ConsoleServer console(home, &clock, tls, host_names);
  HttpServer server(&console, &clock);
  std::string error;
  int bound = server.Start(host, port, cert, key, &error);
  if (bound < 0) {
    err << "vxctl: cannot listen on " << options.listen << ": " << error << "\n";
    return kExitUsage;
  }
  std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  out << "vxctl: the console is at " << (tls ? "https" : "http") << "://" << shown << ":" << bound
      << "/" << std::endl;
  if ((host == "0.0.0.0" || host == "::") && options.host_names.empty()) {
    err << "vxctl: requests must name this console by " << host
        << ": give every name and address it is reached by with --host-name\n";
  }
  // The server's own threads answer; this one waits until a signal ends the process.
  std::promise<void> never;
  never.get_future().wait();
  return kExitOk;
}

int SetPasswordCommand(const std::string& home, std::ostream& out, std::ostream& err) {
  err << "Console password: " << std::flush;
  std::optional<std::string> password = ReadSecretLine();
  std::string error;
  if (!password || !SetConsolePassword(home, *password, &error)) {
    err << "vxctl: no password set: " << (password ? error : "nothing was read") << "\n";
    return kExitUsage;
  }
  out << "vxctl: the console password is set (" << PasswordFilePath(home) << ")\n";
  return kExitOk;
}

}  // namespace vx
