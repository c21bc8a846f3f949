#ifndef VANTORIX_JOBS_SYSTEM_LOCAL_MAIL_SEND_H_
#define VANTORIX_JOBS_SYSTEM_LOCAL_MAIL_SEND_H_

#include <string>
#include <vector>

#include "jobs/system/mail_environment.h"

namespace vx {

// Result codes of the local mail send, as simple MAPI gives them.
inline constexpr int kMapiSuccess = 0;
inline constexpr int kMapiFailure = 2;
inline constexpr int kMapiAttachmentNotFound = 11;

inline constexpr char kMapiNotAvailable[] = "MAPI services are not available on this system";

struct LocalMailResult {
  int code = kMapiSuccess;
  // kMapiNotAvailable when there is no local mail system, or why the message
  // was refused; the send failed.
  std::string error;
};

// Hands a message to the machine's mail system in place of simple MAPI:
// `sendmail -t -oi` (VX_SENDMAIL names another program), the message on its
// standard input. Subject and text are cut to 255 characters; recipients all
// go to To, one written in square brackets without them. Every attachment
// file must exist (else code 11, nothing sent). There is no logon: a profile
// choice has no meaning here. A sendmail that reports an error gives code 2.
// A recipient that is not one mail address (IsOneMailAddress) gives code 2
// with an error text, and nothing is sent.
LocalMailResult LocalMailSend(const MailEnvironment& env, const std::string& subject,
                              const std::string& text, const std::vector<std::string>& recipients,
                              const std::vector<std::string>& attachments);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_LOCAL_MAIL_SEND_H_
