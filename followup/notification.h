#ifndef VANTORIX_FOLLOWUP_NOTIFICATION_H_
#define VANTORIX_FOLLOWUP_NOTIFICATION_H_

#include <string>

#include "followup/job_follow_up.h"
#include "runtime/service_context.h"

namespace vx {

// Tells people that a job started or ended: an e-mail through the job's
// transport (iNotifyType: 0 the local mail system, 1 SMTP, 2 the custom
// mailer, 3 a webhook, queued for its sender thread) when the job asks for one for this phase and
// outcome, and an entry in the system log (ident "Vantorix") when the job and the global settings
// ask for one. Nothing at all happens while the phase is switched off in
// section Email (bNotifyonPrestart, bNotifyonStart, bNotifyonEnd). The job
// loop calls it only for a final outcome, never while a retry is to come.
// `message` is the failure description of the termination tests. Returns
// whether a transport sent the mail (a webhook: whether it was queued); a
// failed send changes nothing else.
bool SendNotification(ServiceContext& context, bool start, NotifyPhase phase, bool success,
                      const std::string& message, const std::string& job_name);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_NOTIFICATION_H_
