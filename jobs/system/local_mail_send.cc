/*
 * Builds one complete mail message in memory and passes it to the local mail program. Recipients
 * are checked first, then all attachments are read, and only then is the message put together, so
 * a bad address or a missing file ends the call before anything is sent. The caller learns the
 * outcome from a code and an error text, and treats a filled error text as the end of the run.
 */
#include "jobs/system/local_mail_send.h"

#include <optional>

#include "jobs/files/path_parts.h"
#include "jobs/system/mail_address.h"
#include "jobs/system/message_headers.h"
#include "jobs/system/text_file_lines.h"
#include "platform/mime_types.h"

namespace vx {
namespace {

// Applied separately to the subject and to the text, and counted in bytes.
constexpr size_t kMapiTextLimit = 255;
constexpr char kBoundary[] = "=_vantorix_part_boundary_=";
constexpr char kNotOneAddress[] =
    "Email: a recipient is not one mail address: refused, nothing sent";

// Three bytes become four characters, and a short last group is padded with "=": "Ma" gives "TWE="
// and "M" gives "TQ==".
std::string Base64Lines(const std::string& data) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t line = 0;
  for (size_t i = 0; i < data.size(); i += 3) {
    // Without the unsigned cast a byte of 0x80 or more could turn negative and spill into the
    // other bits.
    uint32_t chunk = static_cast<unsigned char>(data[i]) << 16;
    if (i + 1 < data.size()) chunk |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (i + 2 < data.size()) chunk |= static_cast<unsigned char>(data[i + 2]);
    out += kDigits[(chunk >> 18) & 63];
    out += kDigits[(chunk >> 12) & 63];
    out += i + 1 < data.size() ? kDigits[(chunk >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kDigits[chunk & 63] : '=';
    // Nineteen groups of four make 76 characters, the longest line MIME allows for base64.
    if (++line == 19) {
      out += "\r\n";
      line = 0;
    }
  }
  if (line != 0) out += "\r\n";
  return out;
}

std::string LiteralAddress(const std::string& recipient) {
  if (recipient.size() >= 2 && recipient.front() == '[' && recipient.back() == ']') {
    return recipient.substr(1, recipient.size() - 2);
  }
  return recipient;
}

}  // namespace

LocalMailResult LocalMailSend(const MailEnvironment& env, const std::string& subject,
                              const std::string& text, const std::vector<std::string>& recipients,
                              const std::vector<std::string>& attachments) {
  LocalMailResult result;
  // sendmail -t takes its recipients from the To header: an entry must not make two of itself.
  for (const std::string& recipient : recipients) {
    if (!IsOneMailAddress(ParseMailAddress(LiteralAddress(recipient)).address)) {
      result.code = kMapiFailure;
      result.error = kNotOneAddress;
      return result;
    }
  }
  std::vector<std::pair<std::string, std::string>> files;  // name, contents
  for (const std::string& path : attachments) {
    std::optional<std::string> data = ReadFileContents(path);
    if (!data) {
      // The error text stays empty here, so the caller logs an ordinary failed result.
      result.code = kMapiAttachmentNotFound;
      return result;
    }
    files.emplace_back(NamePart(path), std::move(*data));
  }
  ClockReading reading = env.clock.Read();
  std::string message = DateHeader(reading) + "\r\n";
  std::string to;
  for (const std::string& recipient : recipients) {
    if (!to.empty()) to += ", ";
    to += HeaderAddress(ParseMailAddress(LiteralAddress(recipient)));
  }
  if (!to.empty()) message += "To: " + to + "\r\n";
  message += "Subject: " + OneLine(subject.substr(0, kMapiTextLimit)) + "\r\n";
  message += MessageIdHeader(reading.local, "") + "\r\nMIME-Version: 1.0\r\n";
  std::string text_headers =
      "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n";
  std::string body = text.substr(0, kMapiTextLimit) + "\r\n";
  if (files.empty()) {
    // The empty line ends the headers; what follows is body.
    message += text_headers + "\r\n" + body;
  } else {
    std::string boundary = kBoundary;
    message += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    message += "--" + boundary + "\r\n" + text_headers + "\r\n" + body;
    for (const auto& [name, data] : files) {
      message += "--" + boundary + "\r\nContent-Type: " + ContentTypeOfFile(name) +
                 "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
                 "filename=\"" +
                 OneLine(name) + "\"\r\n\r\n" + Base64Lines(data);
    }
    // The two dashes after the boundary mark the end of the last part.
    message += "--" + boundary + "--\r\n";
  }
  InputRunResult run = env.system.SendLocalMail(message);
  if (!run.started) {
    result.code = kMapiFailure;
    result.error = kMapiNotAvailable;
  } else if (run.exit_code != 0) {
    result.code = kMapiFailure;
  }
  return result;
}

}  // namespace vx
