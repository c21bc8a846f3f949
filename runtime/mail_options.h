#ifndef VANTORIX_RUNTIME_MAIL_OPTIONS_H_
#define VANTORIX_RUNTIME_MAIL_OPTIONS_H_

#include <functional>
#include <optional>
#include <string>

#include "platform/service_port.h"
#include "platform/syslog_socket.h"

namespace vx {

// Where the mail transports and the event-log entries of this run go. The
// service keeps the defaults; tests point them at servers of their own (a
// services database without "smtp", a short wait, their own log socket).
struct MailOptions {
  // The port the services database gives for a service over TCP ("smtp", or
  // "submissions" for SMTPS); nullopt lets iSMTPPort decide.
  std::function<std::optional<int>(const std::string& service)> service_port =
      [](const std::string& service) { return ServicePort(service, "tcp"); };
  // Limit of every wait of an SMTP dialogue.
  int smtp_timeout_seconds = 60;
  std::string event_log_socket = kSyslogSocket;
};

}  // namespace vx

#endif  // VANTORIX_RUNTIME_MAIL_OPTIONS_H_
