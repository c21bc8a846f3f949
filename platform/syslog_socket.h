#ifndef VANTORIX_PLATFORM_SYSLOG_SOCKET_H_
#define VANTORIX_PLATFORM_SYSLOG_SOCKET_H_

#include <string>

#include "platform/date_time.h"

namespace vx {

// The system log's socket; tests name one of their own.
inline constexpr char kSyslogSocket[] = "/dev/log";

// Syslog severities used by the service.
enum class SyslogSeverity { kError = 3, kInfo = 6 };

// Sends one RFC 3164 datagram, "<PRI>Mmm dd hh:mm:ss ident[pid]: message",
// facility daemon, to the unix datagram socket at `socket_path`. `at` is the
// time stamp. False when the socket cannot be reached.
bool SendSyslog(const std::string& socket_path, SyslogSeverity severity, const std::string& ident,
                const LocalDateTime& at, const std::string& message);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SYSLOG_SOCKET_H_
