#ifndef VANTORIX_JOBS_SYSTEM_EMAIL_JOB_H_
#define VANTORIX_JOBS_SYSTEM_EMAIL_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// The e-mail job (type 6): sends the message that the job's values spell out
// through SMTP (bEmailSMTP, the default), the local mail system (in place of
// MAPI) or the custom mailer (bEmailCustom). With bEmailDoIndividualEmails an
// SMTP job sends one message per recipient and the last send decides; else one
// message goes to the first recipient with copies to the others, to the
// sEmailCC addresses, and blind copies to the sEmailbcc addresses.
// The handler's `log_emails` is the start-time setting bLogEmails.
JobOutcome RunEmailJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_EMAIL_JOB_H_
