#ifndef VANTORIX_FOLLOWUP_WEBHOOK_NOTIFICATION_H_
#define VANTORIX_FOLLOWUP_WEBHOOK_NOTIFICATION_H_

#include <string>

#include "followup/job_follow_up.h"
#include "runtime/service_context.h"
#include "store/brell_reg_ini_file.h"

namespace vx {

// The most bytes of a run's output file that a webhook's "output" is taken from.
inline constexpr int64_t kWebhookOutputBytes = 8192;

// What a webhook notification says, as JSON (docs/monitoring.md, "Webhook
// notifications"): "text" (one line for a chat service), "job", "phase"
// ("prestart", "start" or "end"), "success", "result", "exit_code",
// "run_id", "host", "time", "message" and "output" (the last lines of the
// run's output file).
struct WebhookFacts {
  std::string job;
  NotifyPhase phase = NotifyPhase::kRun;
  bool ended = false;
  bool success = false;
  std::string message;
};
std::string WebhookBody(ServiceContext& context, const WebhookFacts& facts, int output_lines);

// The webhook transport of a notification (iNotifyType 3): builds the body
// and queues it on the context's webhook sender for the job's URL
// (sWebhookUrl of the job, else of Email). Returns whether it was queued;
// nothing is sent on the service thread.
bool QueueWebhook(ServiceContext& context, TBrellRegIniFile& store, const WebhookFacts& facts);

// Writes the lines that finished sends produced into the job log: debug
// lines with bLogDebugInfo, the outcome line with bLogEmails. The service
// calls it after every pass and at its stop.
void LogWebhookReports(ServiceContext& context);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_WEBHOOK_NOTIFICATION_H_
