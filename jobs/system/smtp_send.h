#ifndef VANTORIX_JOBS_SYSTEM_SMTP_SEND_H_
#define VANTORIX_JOBS_SYSTEM_SMTP_SEND_H_

#include <string>

#include "jobs/system/mail_environment.h"

namespace vx {

// Sends one message through the mail server of the global settings (section
// Email: sSMTPServer; the port iSMTPConnectPort when it is set, else the
// services database's "smtp" ("submissions" for SMTPS), else iSMTPPort;
// iSMTPSecurity, sSMTPAuthUser, sSMTPAuthPassword, bSMTPCheckCertificate;
// the sender from Config sUserId with bUseUserId, else Email
// sSMTPUserAddress). Returns false at once, without contacting the server,
// when there is no recipient; on any other failure sets `last_error` (at most
// 255 characters) to "smtp timed out", the server's refusal or the connection
// error.
bool SmtpSend(const MailEnvironment& env, const MailInputs& inputs, std::string* last_error);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_SMTP_SEND_H_
