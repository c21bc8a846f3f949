/*
 * Runs the two console commands: one serves the console until the process ends, the other stores
 * its password. Serving goes through its checks in order, options, password file, then certificate
 * files, and binds the port only when they have passed. Failures are written to err and end with
 * kExitUsage, while the results go to out.
 */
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

namespace vx {

int ServeCommand(const std::string& home, const ServeOptions& options, std::ostream& out,
                 std::ostream& err) {
  if (std::string why = CheckServeOptions(options); !why.empty()) {
    err << "vxctl: " << why << "\n";
    return kExitUsage;
  }
  // Only the file's presence is checked here, so that the user is told which command to run before
  // a port is opened.
  if (!StatFile(PasswordFilePath(home))) {
    err << "vxctl: no console password yet: set one with vxctl console set-password\n";
    return kExitUsage;
  }
  std::string host;
  int port = 0;
  // The result can be ignored because CheckServeOptions has already parsed the same text. It has
  // also made sure that a certificate comes with a key, so testing tls_cert alone is enough.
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
  // An IPv6 host gets its brackets back, since ParseListen removed them: ::1 is shown as
  // [::1]:8470. The port shown is the bound one, because port 0 leaves the choice to the system.
  std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  out << "vxctl: the console is at " << (tls ? "https" : "http") << "://" << shown << ":" << bound
      << "/" << std::endl;
  if ((host == "0.0.0.0" || host == "::") && options.host_names.empty()) {
    err << "vxctl: requests must name this console by " << host
        << ": give every name and address it is reached by with --host-name\n";
  }
  // The server's own threads answer; this one waits until a signal ends the process.
  std::promise<void> never;
  // Nobody fulfils this promise, so the wait doesn't end and the console, server and clock, all
  // locals of this function, stay alive for the server's threads.
  never.get_future().wait();
  return kExitOk;
}

int SetPasswordCommand(const std::string& home, std::ostream& out, std::ostream& err) {
  // The prompt goes to err, which leaves out with nothing but the result, and is flushed so that
  // it shows before the read blocks.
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
