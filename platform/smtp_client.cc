/*
 * Sends one mail through libcurl and blocks until the transfer ends. SendSmtp() sets the
 * connection, envelope, headers and MIME body on an easy handle, then drives it with the multi
 * interface so that the caller's pump runs between short waits. Meanwhile OnDebug() watches the
 * server's replies and stores a refusal in a local string, which later helps choose the error
 * text.
 */
#include "platform/smtp_client.h"

#include <curl/curl.h>

#include <cstring>
#include <string_view>

#include "platform/curl_support.h"

namespace vx {
namespace {

// The longest a single wait for the socket lasts before the pump runs again.
constexpr int kPumpIntervalMs = 50;

// Decides whether the text can go out unencoded as us-ascii. A NUL counts as unfit too, so such
// text is sent as quoted-printable.
bool IsSevenBit(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0x80 || c == 0) return false;
  }
  return true;
}

// A reply that refuses: a code that does not begin with 2 or 3.
bool IsRefusal(std::string_view reply) {
  return reply.size() >= 3 && (reply[0] == '4' || reply[0] == '5');
}

// Keeps the last refusing reply line of the server (the QUIT that follows a
// refusal is answered with 221). Nothing that this side sent is looked at:
// AUTH carries the password.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  // libcurl passes the data with a length and no terminating NUL.
  std::string_view line(data, size);
  if (type != CURLINFO_HEADER_IN || !IsRefusal(line)) return 0;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  static_cast<std::string*>(user)->assign(line);
  return 0;
}

// Owns both objects on every return path. Setting CURLOPT_MIMEPOST does not hand the mime over to
// libcurl, so it has to be freed here.
struct Easy {
  CURL* handle = curl_easy_init();
  curl_mime* mime = nullptr;
  ~Easy() {
    if (mime != nullptr) curl_mime_free(mime);
    if (handle != nullptr) curl_easy_cleanup(handle);
  }
};

curl_mime* BuildMime(CURL* handle, const SmtpRequest& request) {
  curl_mime* mime = curl_mime_init(handle);
  curl_mimepart* text = curl_mime_addpart(mime);
  // The text is copied into the part, whereas attachments are only named here and read during the
  // transfer, so their files must stay in place until then.
  curl_mime_data(text, request.text.data(), request.text.size());
  if (IsSevenBit(request.text)) {
    curl_mime_type(text, "text/plain; charset=us-ascii");
    curl_mime_encoder(text, "7bit");
  } else {
    curl_mime_type(text, "text/plain; charset=utf-8");
    curl_mime_encoder(text, "quoted-printable");
  }
  for (const SmtpAttachment& attachment : request.attachments) {
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_filedata(part, attachment.path.c_str());
    // Must follow curl_mime_filedata(), which sets the file name to the base name of the path.
    curl_mime_filename(part, attachment.name.c_str());
    curl_mime_type(part, attachment.content_type.c_str());
    curl_mime_encoder(part, attachment.quoted_printable ? "quoted-printable" : "base64");
  }
  return mime;
}

}  // namespace

SmtpResult SendSmtp(const SmtpRequest& request, const std::function<void()>& pump) {
  InitCurl();
  SmtpResult result;
  Easy easy;
  if (easy.handle == nullptr) {
    result.error = "smtp client could not be created";
    return result;
  }
  CURL* curl = easy.handle;
  std::string url = request.security == SmtpSecurity::kImplicitTls ? "smtps://" : "smtp://";
  // For SMTP, libcurl takes the path of the URL as the name to give in EHLO.
  url += request.server + ":" + std::to_string(request.port) + "/" + request.helo_domain;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.timeout_seconds));
  // These limit the connecting phase and the wait for each server reply, not the whole transfer,
  // so a large mail may take longer than `timeout_seconds`.
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                   static_cast<long>(request.timeout_seconds));
  if (request.security == SmtpSecurity::kStartTls) {
    // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead of going
    // on in plain text.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  }
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, request.verify_certificate ? 1L : 0L);
  // 2 is the value that requires the certificate to match the server's name.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, request.verify_certificate ? 2L : 0L);
  if (!request.auth_user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, request.auth_user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, request.auth_password.c_str());
  }
  std::string mail_from = "<" + request.mail_from + ">";
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mail_from.c_str());
  // libcurl keeps pointers to the recipient and header lists rather than copies, so both must live
  // until the transfer is over; strings such as `mail_from` are copied.
  Slist rcpt;
  for (const std::string& address : request.rcpt_to) Append(rcpt, "<" + address + ">");
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt.get());
  Slist headers;
  for (const std::string& line : request.headers) Append(headers, line);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  easy.mime = BuildMime(curl, request);
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, easy.mime);

  std::string refusal;
  // Without verbose mode libcurl never calls the debug function, and refusals would go unseen.
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, OnDebug);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &refusal);
  char error_buffer[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);

  // The multi interface lets the pump run between short waits on the socket.
  CURLM* multi = curl_multi_init();
  curl_multi_add_handle(multi, curl);
  CURLcode code = CURLE_OK;
  for (;;) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    if (CURLMsg* message = curl_multi_info_read(multi, &queued);
        message != nullptr && message->msg == CURLMSG_DONE) {
      code = message->data.result;
      break;
    }
    if (running == 0) {
      // Nothing runs and nothing finished: the transfer cannot go on.
      code = CURLE_FAILED_INIT;
      break;
    }
    // Returns early on socket activity and after 50 ms at the latest, so a silent server does not
    // hold up the pump.
    curl_multi_poll(multi, nullptr, 0, kPumpIntervalMs, nullptr);
    // Calling an empty std::function would throw, so a caller may pass none.
    if (pump) pump();
  }
  long os_errno = 0;
  curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
  // The easy handle has to leave the multi handle before either is cleaned up.
  curl_multi_remove_handle(multi, curl);
  curl_multi_cleanup(multi);

  // The first match decides the text: a timeout comes before a stored refusal, then the system
  // error, then libcurl's own message.
  if (code == CURLE_OK) {
    result.sent = true;
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    result.error = "smtp timed out";
  } else if (!refusal.empty()) {
    result.error = refusal.substr(3);
  } else if (os_errno != 0) {
    result.error = std::strerror(static_cast<int>(os_errno));
  } else {
    result.error = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
  }
  return result;
}

}  // namespace vx
