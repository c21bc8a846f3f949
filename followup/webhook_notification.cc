/*
 * Turns a job event into a JSON post, queues it for sending and later logs what the sends
 * reported. QueueWebhook reads the URL and limits from the store and lets WebhookBody build the
 * whole text before queueing, so a waiting post does not change with later settings or output.
 * LogWebhookReports then moves the finished lines into the job log.
 */
#include "followup/webhook_notification.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/file_tail.h"
#include "platform/host_name.h"
#include "platform/iso_time.h"
#include "platform/masked_url.h"
#include "store/stored_password.h"
#include "store/value_read.h"

namespace vx {
namespace {

// One line however the job's name or the failure text is made.
std::string OneLine(std::string text) {
  // Replaces characters one for one, so a CR LF pair becomes two spaces.
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

const char* PhaseName(const WebhookFacts& facts) {
  if (facts.phase == NotifyPhase::kPrestart) return "prestart";
  return facts.ended ? "end" : "start";
}

}  // namespace

std::string WebhookBody(ServiceContext& context, const WebhookFacts& facts, int output_lines) {
  std::optional<RunRow> run;
  if (context.runs != nullptr) run = context.runs->Latest(facts.job);
  // The recorded run's result wins over the caller's flag. Without a recorder or a recorded run,
  // the flag alone decides the word.
  std::string result = run ? run->result : (facts.success ? "succeeded" : "failed");
  std::string host = run && !run->host.empty() ? run->host : HostName();
  nlohmann::json body;
  std::string text = "Job " + OneLine(facts.job) + " " + PhaseName(facts) + ": " + result;
  if (run && run->exit_code) text += ", exit code " + std::to_string(*run->exit_code);
  if (run) text += ", run " + std::to_string(run->id);
  text += " on " + host;
  if (!facts.message.empty()) text += ": " + OneLine(facts.message);
  body["text"] = text;
  body["job"] = facts.job;
  body["phase"] = PhaseName(facts);
  body["success"] = facts.success;
  body["result"] = result;
  // Tests for presence, not for value: exit code 0 is sent as 0, and null means that no code is
  // known.
  body["exit_code"] = run && run->exit_code ? nlohmann::json(*run->exit_code) : nullptr;
  body["run_id"] = run ? nlohmann::json(run->id) : nullptr;
  body["host"] = host;
  body["time"] = IsoTimeText(context.clock->Now());
  body["message"] = facts.message;
  body["output"] = run && !run->output.empty()
                       ? ReadLastLines(run->output, output_lines, kWebhookOutputBytes)
                       : std::vector<std::string>{};
  // A program's output need not be UTF-8: bad bytes become U+FFFD.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool QueueWebhook(ServiceContext& context, TBrellRegIniFile& store, const WebhookFacts& facts) {
  TBrellRegIniFile root(context.source, kRootKey);
  // The job's own URL comes first, and the one under Email is read only when that is empty.
  std::string url = ReadStoredPassword(context.source, store, facts.job, values::kJobWebhookUrl);
  if (url.empty()) url = ReadStoredPassword(context.source, root, "Email", values::kWebhookUrl);
  auto debug = [&](const std::string& line) {
    if (context.debug()) context.log.Log(line, facts.job);
  };
  if (url.empty()) {
    debug("Debug:  webhook: no URL set (sWebhookUrl)");
    return false;
  }
  // Limits are clamped, not rejected: a timeout of 0 becomes 1 second (1000 ms), and 900 becomes
  // 600 seconds.
  WebhookPost post{
      .job = facts.job,
      .url = url,
      .body =
          WebhookBody(context, facts,
                      std::clamp(ReadValue(root, "Email", values::kWebhookOutputLines), 0, 200)),
      .http = {.timeout_ms =
                   1000 * std::clamp(ReadValue(root, "Email", values::kWebhookTimeout), 1, 600),
               .check_certificate = ReadValue(root, "Email", values::kWebhookCheckCertificate)},
      .retries = std::clamp(ReadValue(root, "Email", values::kWebhookRetries), 0, 10),
      .retry_delay_ms =
          std::clamp(ReadValue(root, "Email", values::kWebhookRetryDelayMs), 0, 600'000)};
  // The post is moved away here, so the log lines below use `url`, which the post only copied.
  if (!context.webhooks.Queue(std::move(post))) {
    debug("Debug:  webhook: " + MaskedUrl(url) + " - the queue is full, not sent");
    return false;
  }
  debug("Debug:  webhook: " + MaskedUrl(url) + " - queued");
  return true;
}

void LogWebhookReports(ServiceContext& context) {
  for (const WebhookReport& report : context.webhooks.TakeReports()) {
    // The settings are checked when the line is logged, not when the post was queued.
    if (report.debug ? context.debug() : context.settings.log_emails) {
      context.log.Log(report.line, report.job);
    }
  }
}

}  // namespace vx
