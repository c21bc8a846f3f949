#ifndef VANTORIX_PLATFORM_SMTP_CLIENT_H_
#define VANTORIX_PLATFORM_SMTP_CLIENT_H_

#include <functional>
#include <string>
#include <vector>

namespace vx {

// One file attached to a message.
struct SmtpAttachment {
  std::string path;
  // The name the part carries (the file's name without its folder).
  std::string name;
  std::string content_type;
  // Quoted-printable (text types) rather than base64.
  bool quoted_printable = false;
};

// How the connection is protected.
enum class SmtpSecurity {
  kNone,
  // STARTTLS is required: a server that does not offer it fails the send.
  kStartTls,
  // TLS from the first byte (SMTPS).
  kImplicitTls,
};

// One message and the dialogue that delivers it.
struct SmtpRequest {
  std::string server;
  int port = 25;
  // The domain EHLO/HELO names.
  std::string helo_domain;
  // Envelope sender; empty gives the null sender "<>".
  std::string mail_from;
  // Envelope recipients in dialogue order (To, then CC, then BCC).
  std::vector<std::string> rcpt_to;
  // Complete header lines ("Subject: x"), without line ends. MIME-Version and
  // the content headers are added by the client.
  std::vector<std::string> headers;
  // The text part; 7-bit US-ASCII unless it holds other bytes, which are then
  // sent quoted-printable as UTF-8.
  std::string text;
  std::vector<SmtpAttachment> attachments;
  SmtpSecurity security = SmtpSecurity::kNone;
  // Empty: no AUTH.
  std::string auth_user;
  std::string auth_password;
  bool verify_certificate = true;
  // Limit of every wait: name lookup and connect, and each reply.
  int timeout_seconds = 60;
};

struct SmtpResult {
  bool sent = false;
  // When not sent: "smtp timed out"; the refusing reply's text after its
  // three-digit code; or the description of a connection error. Never holds
  // the password.
  std::string error;
};

// Performs the whole SMTP dialogue (libcurl) on the calling thread. `pump` is
// called many times a second while it waits, so the caller's timer goes on.
SmtpResult SendSmtp(const SmtpRequest& request, const std::function<void()>& pump);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SMTP_CLIENT_H_
