/*
 * Builds one mail request from the stored settings and the job's inputs, and hands it to SendSmtp.
 * The settings come first, because the sender's address also supplies the HELO name and the domain
 * passed for the Message-ID. Recipients are then checked and sorted into To, Cc and Bcc, and
 * headers, body and attachments follow. Nothing is sent before the last step, so an earlier return
 * leaves the server untouched.
 */
#include "jobs/system/smtp_send.h"

#include <optional>

#include "jobs/files/path_parts.h"
#include "jobs/system/mail_address.h"
#include "jobs/system/message_headers.h"
#include "platform/file_handle.h"
#include "platform/mime_types.h"
#include "platform/smtp_client.h"
#include "store/brell_reg_ini_file.h"
#include "store/password_scramble.h"
#include "store/scramble_settings.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr size_t kMaxErrorText = 255;

std::string AddressList(const std::vector<MailAddress>& addresses) {
  std::string list;
  for (const MailAddress& address : addresses) {
    if (!list.empty()) list += ", ";
    list += HeaderAddress(address);
  }
  return list;
}

// Values other than 1 and 2, negative ones included, select a connection without TLS.
SmtpSecurity SecurityOf(int32_t value) {
  switch (value) {
    case 1:
      return SmtpSecurity::kStartTls;
    case 2:
      return SmtpSecurity::kImplicitTls;
    default:
      return SmtpSecurity::kNone;
  }
}

}  // namespace

bool SmtpSend(const MailEnvironment& env, const MailInputs& inputs, std::string* last_error) {
  // last_error keeps whatever the caller had in it. The check also makes the front() below valid.
  if (inputs.recipients.empty()) return false;
  TBrellRegIniFile store(env.source, kRootKey);
  SmtpRequest request;
  request.server = ReadValue(store, "Email", values::kSMTPServer);
  // Used when neither the connect port nor the services database gives one.
  int32_t fallback_port = ReadValue(store, "Email", values::kSMTPPort);
  MailAddress sender = ParseMailAddress(ReadValue(store, "Config", values::kUseUserId)
                                            ? ReadValue(store, "Config", values::kUserId)
                                            : ReadValue(store, "Email", values::kSMTPUserAddress));
  request.security = SecurityOf(ReadValue(store, "Email", values::kSMTPSecurity));
  request.auth_user = ReadValue(store, "Email", values::kSMTPAuthUser);
  request.auth_password =
      UnscrambleStoredPassword(ReadValue(store, "Email", values::kSMTPAuthPassword),
                               store.ini_mode(), ReadScrambleKey(store));
  request.verify_certificate = ReadValue(store, "Email", values::kSMTPCheckCertificate);
  // A port named here wins: the services database always has "smtp" (25), so without it a
  // submission server (587, STARTTLS) could not be reached. SMTPS has a port of its own in the
  // services database.
  int32_t connect_port = ReadValue(store, "Email", values::kSMTPConnectPort);
  // With 587 stored, 587 is used. With 0, a negative number or 70000, the services database is
  // asked, and the fallback port is taken if it has no entry.
  request.port =
      connect_port > 0 && connect_port <= 65535
          ? connect_port
          : env.options
                .service_port(request.security == SmtpSecurity::kImplicitTls ? "submissions"
                                                                             : "smtp")
                .value_or(fallback_port);
  request.timeout_seconds = env.options.smtp_timeout_seconds;
  size_t at = sender.address.find('@');
  request.helo_domain = at == std::string::npos ? "" : sender.address.substr(at + 1);
  request.mail_from = sender.address;

  // The first recipient alone goes into To. The others lead the Cc list, ahead of the job's own Cc
  // entries: recipients a, b, c give "To: a" and "Cc: b, c".
  std::vector<MailAddress> to = {ParseMailAddress(inputs.recipients.front())};
  std::vector<MailAddress> cc;
  for (size_t i = 1; i < inputs.recipients.size(); ++i) {
    cc.push_back(ParseMailAddress(inputs.recipients[i]));
  }
  for (const std::string& text : inputs.cc) cc.push_back(ParseMailAddress(text));
  std::vector<MailAddress> bcc;
  for (const std::string& text : inputs.bcc) bcc.push_back(ParseMailAddress(text));
  // Bcc addresses enter the envelope here like the others, but no header below names them. One
  // entry that fails the check stops the whole message.
  for (const auto* list : {&to, &cc, &bcc}) {
    for (const MailAddress& address : *list) {
      // An entry names one recipient, never a second one or a command of its own.
      if (!IsOneMailAddress(address.address)) {
        *last_error = "not one mail address";
        return false;
      }
      request.rcpt_to.push_back(address.address);
    }
  }

  ClockReading reading = env.clock.Read();
  request.headers.push_back(DateHeader(reading));
  request.headers.push_back("From: " + HeaderAddress(sender));
  request.headers.push_back("To: " + AddressList(to));
  if (!cc.empty()) request.headers.push_back("Cc: " + AddressList(cc));
  if (!inputs.subject.empty()) request.headers.push_back("Subject: " + OneLine(inputs.subject));
  request.headers.push_back(MessageIdHeader(reading.local, request.helo_domain));

  std::vector<std::string> body = inputs.body_lines;
  bool attachments_readable = true;
  for (const std::string& path : inputs.attachments) {
    // Opened just to see whether it can be read: the handle is dropped at once and the request
    // carries the path.
    if (!FileHandle::OpenForReading(path)) {
      attachments_readable = false;
      break;
    }
    std::string type = ContentTypeOfFile(path);
    // The last field is true when the type begins with "text/", as "text/plain" does.
    request.attachments.push_back({path, NamePart(path), type, type.rfind("text/", 0) == 0});
  }
  // One unreadable file drops all attachments, yet the message still goes out with a note. The
  // count is of the files asked for: with three files and one unreadable, the note says 3.
  if (!attachments_readable) {
    request.attachments.clear();
    body.push_back("");
    body.push_back("**" + std::to_string(inputs.attachments.size()) +
                   " file(s) were attached to this");
    body.push_back("**message.  They could not be sent due to error during encoding");
  }
  // Mail lines end in CRLF, the last one included.
  for (const std::string& line : body) request.text += line + "\r\n";

  // The pump goes along so that the service's tick can continue while the send waits.
  Status sent = env.system.SendSmtp(request, env.pump);
  if (!sent.ok()) *last_error = sent.message().substr(0, kMaxErrorText);
  return sent.ok();
}

}  // namespace vx
