#include "jobs/system/email_job.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jobs/system/custom_mailer.h"
#include "jobs/system/local_mail_send.h"
#include "jobs/system/mail_address.h"
#include "jobs/system/numbered_list.h"
#include "jobs/system/smtp_send.h"
#include "jobs/system/text_file_lines.h"
#include "platform/outside_text.h"
#include "runtime/sendable_value.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr int kMaxTextLines = 1001;
constexpr size_t kValueLimit = 255;
// The reader's default that stands for a missing text value.
constexpr char kMissing[] = "\\\\\\";

class EmailValues {
 public:
  EmailValues(HandlerContext& handler, const std::string& job)
      : store_(handler.source, handler.job_group_key), job_(job) {}

  bool Flag(FlagHandle value) { return ReadValue(store_, job_, value); }
  std::string Whole(TextHandle value) { return ReadValue(store_, job_, value); }
  std::string Entry(TextListHandle list, int index) { return ReadValue(store_, job_, list, index); }
  // name0, name1, ... up to the first missing one.
  std::vector<std::string> TextLines() {
    std::vector<std::string> lines;
    for (int n = 0; n < kMaxTextLines; ++n) {
      std::optional<std::string> line =
          Cut(ReadValueOr(store_, job_, values::kEmailTextList, n, kMissing));
      if (!line) break;
      lines.push_back(*line);
    }
    return lines;
  }
  // The single text, used when there are no numbered lines.
  std::string SingleText() {
    return Cut(ReadValueOr(store_, job_, values::kEmailText, kMissing)).value_or("");
  }
  // The numbered lines run together, or the single text when they come to
  // nothing.
  std::string JoinedText() {
    std::string text;
    for (const std::string& line : TextLines()) text += line;
    return text.empty() ? SingleText() : text;
  }
  // name0, name1, ... up to the first empty one.
  std::vector<std::string> List(TextListHandle list) {
    return ReadNumberedList(store_, job_, list);
  }

 private:
  // A value cut to 255 characters; nullopt when it is missing.
  static std::optional<std::string> Cut(const std::string& value) {
    if (value == kMissing) return std::nullopt;
    return value.substr(0, kValueLimit);
  }

  TBrellRegIniFile store_;
  std::string job_;
};

// Whether every value that would reach a message header or a mail program's arguments may go
// there; else a job-log line names the first that may not, and nothing is sent.
bool Sendable(HandlerContext& handler, EmailValues& values, const std::string& job) {
  if (!SendableValue(handler.log, job, "Email", std::string(values::kEmailSubject.name()),
                     values.Whole(values::kEmailSubject))) {
    return false;
  }
  for (TextListHandle list :
       {values::kEmailRecip, values::kEmailCC, values::kEmailbcc, values::kEmailFile}) {
    std::vector<std::string> entries = values.List(list);
    for (size_t n = 0; n < entries.size(); ++n) {
      std::string name = EntryName(list, static_cast<int>(n));
      if (!SendableValue(handler.log, job, "Email", name, entries[n])) return false;
      if (list == values::kEmailFile) continue;
      if (!IsOneMailAddress(ParseMailAddress(entries[n]).address)) {
        handler.log.Log("Job  Email: " + name + " is not one mail address: refused, nothing sent",
                        job);
        return false;
      }
    }
  }
  return true;
}

bool SendBySmtp(HandlerContext& handler, const MailEnvironment& env, EmailValues& values,
                const std::string& job) {
  MailInputs inputs;
  inputs.subject = values.Whole(values::kEmailSubject);
  inputs.body_lines = values.TextLines();
  if (inputs.body_lines.empty()) {
    std::string single = values.SingleText();
    if (!single.empty()) inputs.body_lines.push_back(single);
  }
  std::string show_file = values.Whole(values::kEmailShowFile);
  if (!show_file.empty()) {
    std::optional<std::vector<std::string>> lines = ReadTextFileLines(show_file);
    if (!lines) {
      inputs.body_lines.push_back("Message File: " + show_file +
                                  " not found on Vantorix host, contact email originator");
    } else if (!lines->empty()) {
      inputs.body_lines.push_back("\r\n\r\n");
      inputs.body_lines.insert(inputs.body_lines.end(), lines->begin(), lines->end());
    }
  }
  inputs.attachments = values.List(values::kEmailFile);
  std::vector<std::string> recipients = values.List(values::kEmailRecip);
  bool result = false;
  std::string last_error;
  if (values.Flag(values::kEmailDoIndividualEmails)) {
    for (const std::string& recipient : recipients) {
      inputs.recipients = {recipient};
      result = SmtpSend(env, inputs, &last_error);
    }
  } else {
    inputs.recipients = recipients;
    inputs.cc = values.List(values::kEmailCC);
    inputs.bcc = values.List(values::kEmailbcc);
    result = SmtpSend(env, inputs, &last_error);
  }
  if (handler.debug) {
    handler.log.Log(
        result ? "Debug:  email: SMTP - recipients: " + std::to_string(inputs.recipients.size()) +
                     " attached files: " + std::to_string(inputs.attachments.size()) + " successful"
               : "Email job:  failed",
        job);
  }
  return result;
}

// The lines of the message file appended to `text`, after `separator`, each
// followed by CR LF. False, with the reason in the job log, when it cannot
// be read.
bool AppendShowFile(HandlerContext& handler, const std::string& path, const std::string& separator,
                    std::string* text, const std::string& job) {
  std::optional<std::vector<std::string>> lines = ReadTextFileLines(path);
  if (!lines) {
    handler.log.Log("Cannot open file \"" + path + "\"", job);
    return false;
  }
  if (lines->empty()) return true;
  *text += separator;
  for (const std::string& line : *lines) *text += line + "\r\n";
  return true;
}

std::optional<bool> SendByLocalMail(HandlerContext& handler, const MailEnvironment& env,
                                    EmailValues& values, const std::string& job) {
  // The local mail send keeps the first 255 characters of the text.
  std::string text = values.JoinedText();
  std::string show_file = values.Whole(values::kEmailShowFile);
  if (!show_file.empty() && !AppendShowFile(handler, show_file, "\r\n\r\n", &text, job)) {
    return std::nullopt;
  }
  std::vector<std::string> recipients = values.List(values::kEmailRecip);
  std::vector<std::string> attachments = values.List(values::kEmailFile);
  LocalMailResult sent =
      LocalMailSend(env, values.Whole(values::kEmailSubject), text, recipients, attachments);
  if (!sent.error.empty()) {
    handler.log.Log(sent.error, job);
    return std::nullopt;
  }
  bool result = sent.code == kMapiSuccess;
  if (handler.debug) {
    handler.log.Log("Debug:  email: MAPI - recipients: " + std::to_string(recipients.size()) +
                        " attached files: " + std::to_string(attachments.size()) +
                        (result ? " successful" : " failed"),
                    job);
  }
  return result;
}

std::optional<bool> SendByCustomMailer(HandlerContext& handler, const MailEnvironment& env,
                                       EmailValues& values, const std::string& job) {
  std::string recipient = values.Entry(values::kEmailRecip, 0);
  std::string subject = values.Whole(values::kEmailSubject);
  std::string text = values.JoinedText();
  std::string show_file = values.Whole(values::kEmailShowFile);
  if (!show_file.empty() && !AppendShowFile(handler, show_file, "\r\n", &text, job)) {
    return std::nullopt;
  }
  // The mail program would take a field that begins with "-" for an option; whether it takes
  // "--" is not known.
  for (const auto& [name, field] : {std::pair{EntryName(values::kEmailRecip, 0), recipient},
                                    std::pair{std::string(values::kEmailSubject.name()), subject},
                                    std::pair{std::string(values::kEmailText.name()), text}}) {
    if (!LooksLikeOption(field)) continue;
    handler.log.Log(std::string("Job  Email: ") + name +
                        " begins with \"-\", which the mail program would take for an option: "
                        "refused, nothing sent",
                    job);
    return std::nullopt;
  }
  return StartCustomMailer(env, {recipient, subject, text});
}

}  // namespace

JobOutcome RunEmailJob(HandlerContext& handler, const JobRun& run) {
  const std::string& job = run.job_name;
  MailEnvironment env{handler.source, handler.clock, handler.env, handler.mail, handler.pump};
  EmailValues values(handler, job);
  if (!Sendable(handler, values, job)) return JobOutcome::kFailed;
  std::optional<bool> result;
  if (values.Flag(values::kEmailSMTP)) {
    result = SendBySmtp(handler, env, values, job);
  } else if (values.Flag(values::kEmailCustom)) {
    result = SendByCustomMailer(handler, env, values, job);
  } else {
    result = SendByLocalMail(handler, env, values, job);
  }
  // A message file or mail system that is missing ends the run before its
  // summary line, as an error would.
  if (!result) return JobOutcome::kFailed;
  if (handler.log_emails)
    handler.log.Log(*result ? "Email job  successful" : "Email job  failed", job);
  return *result ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
