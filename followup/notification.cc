/*
 * Composes and sends the notices for one start or end of a job. SendNotification checks the
 * phase's global switch first, then runs two independent branches: an e-mail, if the job wants
 * one, and a system log entry with conditions of its own. SendEmail decides by phase and outcome,
 * has MessageBody assemble the text, and passes it to the chosen transport; webhooks leave this
 * path before a text is built. Global settings and variables are read under the root key, the
 * job's own values under the key of its job group.
 */
#include "followup/notification.h"

#include <optional>
#include <vector>

#include "followup/bool_text.h"
#include "followup/variable_slot.h"
#include "followup/webhook_notification.h"
#include "jobs/system/custom_mailer.h"
#include "jobs/system/local_mail_send.h"
#include "jobs/system/mail_environment.h"
#include "jobs/system/numbered_list.h"
#include "jobs/system/smtp_send.h"
#include "jobs/system/text_file_lines.h"
#include "logs/date_text.h"
#include "platform/file_info.h"
#include "platform/syslog_socket.h"
#include "platform/user_name.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

// Stands before each optional part of the body, not after it, so a part left out leaves no stray
// blank line.
constexpr char kParagraph[] = "\r\n\r\n";

// "Variable "name" value is: value" for an existing boolean, integer or text
// variable; nothing for another type or a name that is not defined.
std::optional<std::string> VariableText(ServiceContext& context, const std::string& name) {
  TBrellRegIniFile root(context.source, kRootKey);
  // The slot number indexes the parallel lists of types and values. A variable "Count" in slot 0
  // with type 1 and integer 7 gives: Variable "Count" value is: 7.
  std::optional<int> slot = FindVariable(root, name);
  if (!slot) return std::nullopt;
  std::string prefix = "Variable \"" + name + "\" value is: ";
  switch (ReadValue(root, "Variables", values::kVariableType, *slot)) {
    case 0:
      return prefix + BoolText(ReadValue(root, "Variables", values::kVariableBool, *slot));
    case 1:
      return prefix + std::to_string(ReadValue(root, "Variables", values::kVariableInt, *slot));
    case 2:
      return prefix + ReadValue(root, "Variables", values::kVariableStr, *slot);
    default:
      return std::nullopt;
  }
}

// Builds the body in a fixed order: status line, the job's message, a variable, the failure
// description, the lines of a file. Only the job's message differs between start and end; the
// variable and the file are chosen by outcome alone.
std::string MessageBody(ServiceContext& context, TBrellRegIniFile& store, bool ended, bool success,
                        const std::string& message, const std::string& job) {
  // Read once, so that date and time belong to the same moment even around midnight.
  LocalDateTime now = context.clock->Now();
  // Gives, for example, "2002-04-15 10:30:01 am Job: Backup ended status: failed ", including the
  // space at the end.
  std::string text = DateText(now) + " " + TimeText(now) + " Job: " + job +
                     (ended ? " ended " : " started ") +
                     "status:" + (success ? " successful " : " failed ");
  TextHandle message_value =
      success ? (ended ? values::kNotifyMessageSuccEnd : values::kNotifyMessageSuccStart)
              : (ended ? values::kNotifyMessageFailEnd : values::kNotifyMessageFailStart);
  std::string job_message = ReadValue(store, job, message_value);
  if (!job_message.empty()) text += kParagraph + job_message;
  if (ReadValue(store, job, success ? values::kNotShowSuccVar : values::kNotShowFailVar)) {
    std::optional<std::string> variable = VariableText(
        context, ReadValue(store, job, success ? values::kNotSuccVar : values::kNotFailVar));
    // A name that is not defined, or has a type without a text form, adds nothing to the mail and
    // does not stop it.
    if (variable) text += kParagraph + *variable;
  }
  if (!success && ReadValue(store, job, values::kNotifyFailInfo) && !message.empty()) {
    text += kParagraph + message;
  }
  std::string file =
      ReadValue(store, job, success ? values::kNotifyFileSucc : values::kNotifyFileFail);
  if (!file.empty()) {
    std::optional<std::vector<std::string>> lines = ReadTextFileLines(file);
    if (lines && !lines->empty()) {
      text += kParagraph;
      // Every line is given CRLF, the last one included, whatever line ends the file itself has.
      for (const std::string& line : *lines) text += line + "\r\n";
    }
  }
  return text;
}

// Sends the e-mail of this phase and outcome when the job asks for one;
// nullopt when no transport was used.
std::optional<bool> SendEmail(ServiceContext& context, TBrellRegIniFile& store, NotifyPhase phase,
                              bool ended, bool success, const std::string& message,
                              const std::string& job) {
  int32_t type = ReadValue(store, job, values::kNotifyType);
  bool starts = ReadValue(store, job, values::kNotifyStarts);
  bool ends = ReadValue(store, job, values::kNotifyEnds);
  bool startf = ReadValue(store, job, values::kNotifyStartf);
  bool endf = ReadValue(store, job, values::kNotifyEndf);
  auto debug = [&](const std::string& line) {
    if (context.debug()) context.log.Log(line, job);
  };
  // Logged before the decision below, so the debug log shows the flags even when no mail results
  // from them.
  debug("Debug:  Starting Email Notification, flags: " + std::to_string(type) + "," +
        BoolText(starts) + "," + BoolText(ends) + "," + BoolText(startf) + "," + BoolText(endf));
  // One flag counts for each pair of phase and outcome: a job that ended with a failure looks at
  // endf only.
  bool wanted = ended ? (success ? ends : endf) : (success ? starts : startf);
  if (!wanted || type < 0 || type > 3) return std::nullopt;
  // The webhook's outcome is known only once its sender has tried: it writes its own lines.
  if (type == 3) return QueueWebhook(context, store, {job, phase, ended, success, message});

  std::string text = MessageBody(context, store, ended, success, message, job);
  std::vector<std::string> recipients =
      ReadNumberedList(store, job, success ? values::kNotifyRecipSucc : values::kNotifyRecipFail);
  std::vector<std::string> attachments;
  for (const std::string& path : ReadNumberedList(
           store, job, success ? values::kNotifyAttachSucc : values::kNotifyAttachFail)) {
    // An attachment that is not there is dropped, and the mail goes out with the remaining ones.
    if (StatFile(path)) attachments.push_back(path);
  }
  std::string subject =
      ReadValue(store, job, success ? values::kNotifySubjSucc : values::kNotifySubjFail);
  MailEnvironment env{context.source, *context.clock, *context.env, context.mail, context.pump};
  bool sent = false;
  switch (type) {
    case 1: {
      MailInputs inputs{subject, {text}, recipients, attachments, {}, {}};
      std::string last_error;
      sent = SmtpSend(env, inputs, &last_error);
      // The reason for an SMTP failure reaches the log only in debug mode; the summary further
      // down just says "failed".
      debug(sent ? "Debug:  email: SMTP - recipients: " + std::to_string(recipients.size()) +
                       " successful"
                 : "Debug:  smtp email failed: " + last_error);
      break;
    }
    case 0: {
      LocalMailResult result = LocalMailSend(env, subject, text, recipients, attachments);
      // Unlike an SMTP error, this one is logged without debug mode. An error text also makes the
      // result a failure when the code itself reports success.
      if (!result.error.empty()) context.log.Log(result.error, job);
      sent = result.code == kMapiSuccess && result.error.empty();
      debug("Debug:  email: MAPI - recipients: " + std::to_string(recipients.size()) +
            (sent ? " successful" : " failed"));
      break;
    }
    // Only type 2 arrives here: 3 has returned above and values outside 0 to 3 were turned away.
    // This transport gets the first recipient only, or an empty one if the list is empty, and no
    // attachments.
    default:
      sent = StartCustomMailer(env, {recipients.empty() ? "" : recipients.front(), text, subject});
      debug(sent ? "Debug:  email: Custom Emailer  successful"
                 : "Debug:  email: Custom Emailer  failed");
      break;
  }
  if (context.settings.log_emails) {
    context.log.Log(
        sent ? "Job  Email Notification:  successful" : "Job  Email Notification:  failed", job);
  }
  return sent;
}

void WriteEventLog(ServiceContext& context, TBrellRegIniFile& store, bool success,
                   const std::string& job) {
  TBrellRegIniFile root(context.source, kRootKey);
  if (ReadValue(root, "Config", values::kNTEventLogActive) == 0) return;
  if (!ReadValue(store, job, values::kWriteToEventLog)) return;
  int32_t log_type = ReadValue(root, "Config", values::kNTEventLogType);
  // Type 0 lets both outcomes through, 1 only successes, 2 only failures, and another value
  // nothing. With type 2 and a success, 2 is neither 0 nor 1, so the function returns.
  if (success ? log_type != 0 && log_type != 1 : log_type != 0 && log_type != 2) return;
  std::string entry = "Job: " + job +
                      (success ? " completed successfully" : " completed with failure status") +
                      " [event ID " + std::to_string(ReadValue(store, job, values::kEventLogId)) +
                      ", category 0, " + (success ? "audit success" : "audit failure");
  // The bracket opened above is closed only after this optional part, so the user name stays
  // inside it.
  if (ReadValue(root, "Config", values::kNTEventLogUser)) entry += ", user " + CurrentUserName();
  entry += "]";
  SendSyslog(context.mail.event_log_socket,
             success ? SyslogSeverity::kInfo : SyslogSeverity::kError, "Vantorix",
             context.clock->Now(), entry);
}

}  // namespace

bool SendNotification(ServiceContext& context, bool start, NotifyPhase phase, bool success,
                      const std::string& message, const std::string& job_name) {
  // A prestart counts as a start whatever `start` says; only the run phase can end.
  bool ended = phase == NotifyPhase::kRun && !start;
  FlagHandle phase_switch = phase == NotifyPhase::kPrestart ? values::kNotifyonPrestart
                            : ended                         ? values::kNotifyonEnd
                                                            : values::kNotifyonStart;
  TBrellRegIniFile root(context.source, kRootKey);
  if (!ReadValue(root, "Email", phase_switch)) return false;
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  std::optional<bool> sent;
  if (ReadValue(store, job_name, values::kNotifyCode)) {
    sent = SendEmail(context, store, phase, ended, success, message, job_name);
  }
  // Runs whether the mail was sent, failed or was not asked for.
  WriteEventLog(context, store, success, job_name);
  // "Not asked for" and "failed" both become false, so a caller cannot tell them apart.
  return sent.value_or(false);
}

}  // namespace vx
