#ifndef VANTORIX_JOBS_SYSTEM_MAIL_ENVIRONMENT_H_
#define VANTORIX_JOBS_SYSTEM_MAIL_ENVIRONMENT_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/env.h"
#include "runtime/mail_options.h"
#include "store/store_source.h"

namespace vx {

// What the mail transports use of the service: the store (the global mail
// settings under the root key), the clock for the Date header, the operating
// system (the SMTP dialogue, the local mail system, the custom mailer's
// start), where traffic goes, and the pump that keeps the tick going during a
// long dialogue. Shared by the e-mail job and the notifications.
struct MailEnvironment {
  const StoreSource& source;
  Clock& clock;
  Env& system;
  const MailOptions& options;
  std::function<void()> pump;
};

// One message for the SMTP send. The first recipient is the addressee, the
// others get copies; `cc` and `bcc` are further copy and blind-copy addresses
// (the e-mail job's own lists). Every address may be "address|display name".
struct MailInputs {
  std::string subject;
  std::vector<std::string> body_lines;
  std::vector<std::string> recipients;
  std::vector<std::string> attachments;
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
};

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_MAIL_ENVIRONMENT_H_
