#ifndef VANTORIX_PLATFORM_FTP_CONNECTION_H_
#define VANTORIX_PLATFORM_FTP_CONNECTION_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ftp_listing.h"

namespace vx {

// How the control and data connections are protected.
enum class FtpSecurity {
  kNone,
  // AUTH TLS on the usual port, required: a server that does not offer it fails the connect.
  kExplicitTls,
  // TLS from the first byte (FTPS).
  kImplicitTls,
};

struct FtpSettings {
  std::string host;
  int port = 21;
  std::string user;
  std::string password;
  // Empty: no proxy. Otherwise libcurl's proxy text: "host:port" for an HTTP proxy that tunnels
  // with CONNECT, or a scheme such as "socks5://host:port".
  std::string proxy;
  // Passive data connections; active ones otherwise (the local address of the control
  // connection).
  bool passive = false;
  // Covers the connection and the greeting.
  int connect_timeout_ms = 10'000;
  FtpSecurity security = FtpSecurity::kNone;
  // With TLS: the server's certificate must be trusted by the system's store and name the host.
  bool verify_certificate = true;
};

// An FTP client connection on one libcurl handle whose control connection is reused from
// operation to operation. Every operation reports failure through its result. The remote paths
// it sends are absolute, built from the login folder it learns at connect and the folder it
// was last told to change to, so that where libcurl leaves the server's own current folder never
// matters. `on_progress` runs during every transfer; `on_state` gets "Connecting",
// "Connected", "Disconnecting" and "No connection". The password is never handed to either.
class FtpConnection {
 public:
  FtpConnection(FtpSettings settings, std::function<void()> on_progress,
                std::function<void(const std::string&)> on_state);
  ~FtpConnection();
  FtpConnection(const FtpConnection&) = delete;
  FtpConnection& operator=(const FtpConnection&) = delete;

  // Logs in; false when the server cannot be reached, does not greet in time or refuses the
  // login.
  bool Connect();
  void Disconnect();

  // A trailing "/" or "\" is dropped; a relative path is taken from the current folder. On
  // success the folder becomes the current one.
  bool ChangeFolder(const std::string& path);
  // A trailing "/" or "\" is dropped; with a "\" in the path only its last part is made, in the
  // current folder, otherwise the whole path.
  bool MakeFolder(const std::string& path);
  // True only when the folder was made (its missing parents first) and entered; a folder that
  // exists is entered and gives false.
  bool MakeFolderAndEnter(const std::string& path);
  void SetTransferType(bool ascii) { ascii_ = ascii; }
  // Into the current folder; false at once when the local file does not exist.
  bool PutFile(const std::string& local_path, const std::string& remote_name);
  // From the current folder, overwriting the local file; false when the remote file cannot be
  // listed.
  bool GetFile(const std::string& remote_name, const std::string& local_path);
  // The entries of a remote folder (relative to the current folder, "" for it), from MLSD when
  // the server offers it, else from LIST; nullopt when it cannot be listed.
  std::optional<std::vector<FtpListEntry>> List(const std::string& folder);
  // A file by a path relative to the current folder or absolute.
  bool DeleteFile(const std::string& path);

  // The folder last changed to ("" before the first change).
  const std::string& current_folder() const { return current_folder_; }
  // The absolute remote folder the connection works in (the login folder at first).
  const std::string& working_folder() const { return working_; }

 private:
  struct Request;
  std::string Absolute(const std::string& path) const;
  std::string ServerUrl() const;
  // The URL of an absolute path ("%2F" keeps it absolute).
  std::string Url(const std::string& absolute_path) const;
  bool Command(const std::string& command);

  FtpSettings settings_;
  std::function<void()> on_progress_;
  std::function<void(const std::string&)> on_state_;
  void* handle_ = nullptr;
  bool connected_ = false;
  bool ascii_ = false;
  // The server offers MLSD (its FEAT reply names MLST); LIST otherwise.
  bool mlsd_ = false;
  std::string home_;
  std::string current_folder_;
  std::string working_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_FTP_CONNECTION_H_
