#include "platform/ftp_connection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/ascii.h"
#include "platform/curl_support.h"
#include "platform/outside_text.h"
#include "platform/staged_file.h"

namespace vx {
namespace {

constexpr long kStallSeconds = 60;
// Large blocks: with libcurl's defaults (16 KiB in, 64 KiB out) a transfer on a fast link
// spends its time in system calls.
constexpr long kReceiveBufferBytes = 512 * 1024;
constexpr long kSendBufferBytes = 512 * 1024;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string WithoutTrailingSeparator(std::string path) {
  if (path.size() > 1 && (path.ends_with('/') || path.ends_with('\\'))) path.pop_back();
  return path;
}

// "a//b/./c" joined and tidied into one absolute path without a trailing "/" (except "/").
std::string Tidy(const std::string& path) {
  std::string tidy;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      size_t slash = tidy.find_last_of('/');
      tidy.erase(slash == std::string::npos ? 0 : slash);
    } else if (!part.empty() && part != ".") {
      tidy += "/" + part;
    }
    start = end + 1;
  }
  return tidy.empty() ? "/" : tidy;
}

size_t AppendText(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The quoted path of the last "257" reply among the server's replies.
std::string PathOf257(const std::string& replies) {
  std::string path;
  size_t at = 0;
  while ((at = replies.find("257 \"", at)) != std::string::npos) {
    size_t start = at + 5;
    size_t end = replies.find('"', start);
    // A doubled quote stands for one quote inside the name.
    while (end != std::string::npos && end + 1 < replies.size() && replies[end + 1] == '"') {
      end = replies.find('"', end + 2);
    }
    if (end == std::string::npos) break;
    path = replies.substr(start, end - start);
    for (size_t q = path.find("\"\""); q != std::string::npos; q = path.find("\"\"", q + 1)) {
      path.erase(q, 1);
    }
    at = end;
  }
  return path;
}

// Whether the FEAT reply among the server's replies names MLST, which brings MLSD with it.
bool OffersMlst(const std::string& replies) {
  bool in_features = false;
  size_t start = 0;
  while (start < replies.size()) {
    size_t end = replies.find('\n', start);
    if (end == std::string::npos) end = replies.size();
    std::string_view line(replies.data() + start, end - start);
    start = end + 1;
    if (line.starts_with("211-")) {
      in_features = true;
    } else if (line.starts_with("211 ")) {
      in_features = false;
    } else if (in_features) {
      line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
      if (ToUpperAscii(line.substr(0, 4)) == "MLST") return true;
    }
  }
  return false;
}

size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  std::string ignored;
  return static_cast<StagedFile*>(user)->Write(data, size * count, &ignored) ? size * count : 0;
}

}  // namespace

// One libcurl request on the shared handle: the options every request needs, set afresh.
struct FtpConnection::Request {
  Request(FtpConnection& connection, const std::string& url) : handle(connection.handle_) {
    CURL* curl = handle;
    const FtpSettings& settings = connection.settings_;
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings.connect_timeout_ms));
    // Absolute paths in every command: the folder the server was left in does not matter.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    if (!settings.passive) curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    if (!settings.proxy.empty()) {
      curl_easy_setopt(curl, CURLOPT_PROXY, settings.proxy.c_str());
      // Through an HTTP proxy the whole FTP dialogue and every data connection go through
      // CONNECT tunnels; FTP over plain HTTP requests would know no quote commands.
      curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
    }
    if (settings.security != FtpSecurity::kNone) {
      // Data connections are protected as well as the control connection.
      curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, settings.verify_certificate ? 1L : 0L);
      curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, settings.verify_certificate ? 2L : 0L);
    }
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, connection.ascii_ ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A server that stops answering or sending fails the operation instead of holding the
    // service's thread for ever.
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &connection);
  }

  bool Perform() { return curl_easy_perform(handle) == CURLE_OK; }

  static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* connection = static_cast<FtpConnection*>(user);
    if (connection->on_progress_) connection->on_progress_();
    return 0;
  }

  CURL* handle;
};

FtpConnection::FtpConnection(FtpSettings settings, std::function<void()> on_progress,
                             std::function<void(const std::string&)> on_state)
    : settings_(std::move(settings)),
      on_progress_(std::move(on_progress)),
      on_state_(std::move(on_state)) {}

FtpConnection::~FtpConnection() {
  if (handle_) Disconnect();
}

bool FtpConnection::Connect() {
  InitCurl();
  if (!handle_) handle_ = curl_easy_init();
  if (!handle_) return false;
  if (on_state_) on_state_("Connecting");
  Request request(*this, ServerUrl());
  std::string replies;
  // FEAT tells whether MLSD listings can be had; a server without FEAT is no failure.
  Slist quote;
  Append(quote, "*FEAT");
  Append(quote, "PWD");
  curl_easy_setopt(request.handle, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(request.handle, CURLOPT_QUOTE, quote.get());
  curl_easy_setopt(request.handle, CURLOPT_HEADERFUNCTION, &AppendText);
  curl_easy_setopt(request.handle, CURLOPT_HEADERDATA, &replies);
  connected_ = request.Perform();
  home_ = PathOf257(replies);
  mlsd_ = OffersMlst(replies);
  if (home_.empty() || !home_.starts_with('/')) home_ = "/";
  working_ = home_;
  current_folder_.clear();
  if (connected_ && on_state_) on_state_("Connected");
  return connected_;
}

void FtpConnection::Disconnect() {
  if (!handle_) return;
  if (on_state_) on_state_("Disconnecting");
  // Cleaning the handle up sends QUIT on the cached control connection.
  curl_easy_cleanup(handle_);
  handle_ = nullptr;
  connected_ = false;
  if (on_state_) on_state_("No connection");
}

std::string FtpConnection::Absolute(const std::string& path) const {
  return Tidy(path.starts_with('/') ? path : working_ + "/" + path);
}

std::string FtpConnection::ServerUrl() const {
  return (settings_.security == FtpSecurity::kImplicitTls ? "ftps://" : "ftp://") + settings_.host +
         ":" + std::to_string(settings_.port) + "/";
}

std::string FtpConnection::Url(const std::string& absolute_path) const {
  std::string url = ServerUrl() + "%2F";
  size_t start = 1;
  while (start <= absolute_path.size()) {
    size_t end = absolute_path.find('/', start);
    if (end == std::string::npos) end = absolute_path.size();
    std::string part = absolute_path.substr(start, end - start);
    if (!part.empty()) {
      char* escaped = curl_easy_escape(handle_, part.data(), static_cast<int>(part.size()));
      url += escaped;
      curl_free(escaped);
    }
    if (end < absolute_path.size()) url += "/";
    start = end + 1;
  }
  return url;
}

bool FtpConnection::Command(const std::string& command) {
  // A line break would end the command and start one of the text's choosing (a name from a
  // listing reaches DELE too).
  if (!connected_ || HoldsLineBreakOrNul(command)) return false;
  Request request(*this, ServerUrl());
  Slist quote;
  Append(quote, command);
  curl_easy_setopt(request.handle, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(request.handle, CURLOPT_QUOTE, quote.get());
  return request.Perform();
}

bool FtpConnection::ChangeFolder(const std::string& path) {
  std::string folder = WithoutTrailingSeparator(path);
  std::string absolute = Absolute(folder);
  if (!Command("CWD " + absolute)) return false;
  working_ = absolute;
  current_folder_ = folder;
  return true;
}

bool FtpConnection::MakeFolder(const std::string& path) {
  std::string folder = WithoutTrailingSeparator(path);
  size_t backslash = folder.find_last_of('\\');
  if (backslash != std::string::npos) folder = folder.substr(backslash + 1);
  return Command("MKD " + Absolute(folder));
}

bool FtpConnection::MakeFolderAndEnter(const std::string& path) {
  std::string folder = WithoutTrailingSeparator(path);
  if (ChangeFolder(folder)) return false;
  size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeFolderAndEnter(folder.substr(0, slash));
  // The parent walk may have entered a folder; the path keeps its own meaning.
  std::string absolute = Absolute(folder);
  if (!Command("MKD " + absolute)) return false;
  return ChangeFolder(absolute);
}

bool FtpConnection::PutFile(const std::string& local_path, const std::string& remote_name) {
  if (!connected_) return false;
  File file(std::fopen(local_path.c_str(), "rb"));
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(local_path, error)) return false;
  Request request(*this, Url(Absolute(remote_name)));
  curl_easy_setopt(request.handle, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(request.handle, CURLOPT_UPLOAD_BUFFERSIZE, kSendBufferBytes);
  curl_easy_setopt(request.handle, CURLOPT_READDATA, file.get());
  curl_easy_setopt(request.handle, CURLOPT_INFILESIZE_LARGE,
                   static_cast<curl_off_t>(std::filesystem::file_size(local_path, error)));
  return request.Perform();
}

bool FtpConnection::GetFile(const std::string& remote_name, const std::string& local_path) {
  if (!connected_) return false;
  // Received into a side file that replaces the local file only when complete, so that a
  // broken transfer does not destroy what was there; it is made exclusively under a name nobody
  // can plant a link at beforehand.
  std::string error;
  std::optional<StagedFile> download = StagedFile::Create(local_path, &error);
  if (!download) return false;
  Request request(*this, Url(Absolute(remote_name)));
  curl_easy_setopt(request.handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  curl_easy_setopt(request.handle, CURLOPT_WRITEFUNCTION, &WriteToFile);
  curl_easy_setopt(request.handle, CURLOPT_WRITEDATA, &*download);
  return request.Perform() && download->Commit(&error);
}

std::optional<std::vector<FtpListEntry>> FtpConnection::List(const std::string& folder) {
  if (!connected_) return std::nullopt;
  std::string absolute = Absolute(folder);
  Request request(*this, Url(absolute) + "/");
  std::string text;
  curl_easy_setopt(request.handle, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(request.handle, CURLOPT_WRITEFUNCTION, &AppendText);
  curl_easy_setopt(request.handle, CURLOPT_WRITEDATA, &text);
  if (mlsd_) curl_easy_setopt(request.handle, CURLOPT_CUSTOMREQUEST, "MLSD");
  if (!request.Perform()) return std::nullopt;
  return mlsd_ ? ParseMlsdListing(text) : ParseFtpListing(text);
}

bool FtpConnection::DeleteFile(const std::string& path) {
  return Command("DELE " + Absolute(path));
}

}  // namespace vx
