/*
 * Runs one command on a server over SSH with a password login and copies its output into the run
 * log as it arrives. RunRemoteCommand goes strictly forward: address, options, connection, host
 * key, password, channel, output, exit status. A step that fails logs its reason and returns
 * false, and the Session and Channel objects then release whatever had been opened. Only an exit
 * status of 0 gives true.
 */
#include "vxwnt/remote_command.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include <libssh/libssh.h>

#include "vxwnt/server_address.h"

namespace vxwnt {
namespace {

// A server that does not answer at all gives up after this long; the command
// itself may run as long as it takes.
constexpr long kConnectTimeoutSeconds = 30;
// Also bounds how long output that comes only on standard error can lie unread, since the wait
// watches standard output alone.
constexpr int kOutputWaitMs = 100;

// Owns the libssh session and cleans up at whatever stage a return happens: never created, created
// but not connected, or connected. Copying is deleted because two owners would free it twice.
// Callers check get() for null before using the session.
class Session {
 public:
  Session() : session_(ssh_new()) {}
  ~Session() {
    if (session_ == nullptr) return;
    if (ssh_is_connected(session_)) ssh_disconnect(session_);
    ssh_free(session_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ssh_session get() const { return session_; }
  std::string Error() const { return ssh_get_error(session_); }

 private:
  ssh_session session_;
};

// Owns a channel that belongs to a session, so it must be destroyed before that Session.
class Channel {
 public:
  explicit Channel(ssh_session session) : channel_(ssh_channel_new(session)) {}
  ~Channel() {
    if (channel_ != nullptr) ssh_channel_free(channel_);
  }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ssh_channel get() const { return channel_; }

 private:
  ssh_channel channel_;
};

// Takes HOME first and, when it is unset or empty, the home directory in the password database for
// the real user id. If neither gives one, the result is /.ssh/known_hosts.
std::string KnownHostsFile() {
  const char* home = std::getenv("HOME");
  std::string dir = home != nullptr ? home : "";
  if (dir.empty()) {
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr) {
      dir = found->pw_dir;
    }
  }
  return dir + "/.ssh/known_hosts";
}

// Only words the refusal; the caller has already decided on it. States without a case of their
// own, such as an error while checking, get the default text.
std::string HostKeyRefusal(ssh_known_hosts_e state, const std::string& known_hosts) {
  switch (state) {
    case SSH_KNOWN_HOSTS_CHANGED:
      return "the host key differs from the one in " + known_hosts +
             " (it may have been replaced, or someone is in between): refused";
    case SSH_KNOWN_HOSTS_OTHER:
      return "the server offers a key of a type that " + known_hosts +
             " does not hold for it (someone may be in between): refused";
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
      return "the host key is not in " + known_hosts +
             ": refused (add it with ssh-keyscan after checking its fingerprint)";
    default:
      return "the host key could not be checked against " + known_hosts + ": refused";
  }
}

// Copies the channel's standard output and standard error into the log as they
// arrive, until the command has closed both; false when the connection fails.
bool CopyOutput(ssh_channel channel, RunLog& log) {
  char buffer[16384];
  for (;;) {
    bool got = false;
    // Empties both streams before looking for the end. A count of zero just ends this stream's
    // turn; only SSH_ERROR gives up.
    for (int is_stderr : {0, 1}) {
      int count;
      while ((count = ssh_channel_read_nonblocking(channel, buffer, sizeof buffer, is_stderr)) >
             0) {
        log.Output(buffer, static_cast<size_t>(count));
        got = true;
      }
      if (count == SSH_ERROR) return false;
    }
    // End of output is tested before closure because a finished command's channel may be both, and
    // the other order would report a normal end as a lost connection.
    if (ssh_channel_is_eof(channel)) return true;
    if (ssh_channel_is_closed(channel)) return false;
    // Waits for standard output; what comes on standard error meanwhile is
    // kept by libssh and read on the next round.
    if (!got && ssh_channel_poll_timeout(channel, kOutputWaitMs, 0) == SSH_ERROR) return false;
  }
}

}  // namespace

bool RunRemoteCommand(const RemoteCommand& request, RunLog& log) {
  std::optional<ServerAddress> address = ParseServerAddress(request.server);
  if (!address) {
    log.Line("REXEC: \"" + request.server + "\" is not a server name (host or host:port)");
    return false;
  }
  std::string where = request.user + "@" + address->host + ":" + std::to_string(address->port);
  log.Line("REXEC " + where + ": " + request.command);

  Session session;
  if (session.get() == nullptr) {
    log.Line("REXEC: cannot set up an SSH session");
    return false;
  }
  std::string known_hosts = KnownHostsFile();
  unsigned int port = static_cast<unsigned int>(address->port);
  // libssh reads options through untyped pointers, so the port, the timeout and the flag need
  // variables of exactly the types it expects.
  long timeout = kConnectTimeoutSeconds;
  bool no = false;
  ssh_session s = session.get();
  // Turning off configuration files comes first, so that an ssh config on this machine cannot
  // alter the host, port or user set here.
  if (ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &no) != SSH_OK ||
      ssh_options_set(s, SSH_OPTIONS_HOST, address->host.c_str()) != SSH_OK ||
      ssh_options_set(s, SSH_OPTIONS_PORT, &port) != SSH_OK ||
      ssh_options_set(s, SSH_OPTIONS_USER, request.user.c_str()) != SSH_OK ||
      ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, known_hosts.c_str()) != SSH_OK ||
      ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout) != SSH_OK) {
    log.Line("REXEC: SSH options refused: " + session.Error());
    return false;
  }
  log.Debug("REXEC: connecting to " + address->host + " port " + std::to_string(address->port));
  if (ssh_connect(s) != SSH_OK) {
    log.Line("REXEC: cannot connect to " + where + ": " + session.Error());
    return false;
  }
  // Must stay ahead of the authentication: the password is sent only to a server whose key matches
  // the known hosts file.
  ssh_known_hosts_e known = ssh_session_is_known_server(s);
  if (known != SSH_KNOWN_HOSTS_OK) {
    log.Line("REXEC " + where + ": " + HostKeyRefusal(known, known_hosts));
    return false;
  }
  log.Debug("REXEC: host key found in " + known_hosts);
  // The null user name makes libssh use the one set in the options.
  if (ssh_userauth_password(s, nullptr, request.password.c_str()) != SSH_AUTH_SUCCESS) {
    log.Line("REXEC " + where + ": password authentication failed");
    return false;
  }
  log.Debug("REXEC: authenticated");

  // Declared after the session, so it is destroyed first on every return below.
  Channel channel(s);
  if (channel.get() == nullptr || ssh_channel_open_session(channel.get()) != SSH_OK ||
      ssh_channel_request_exec(channel.get(), request.command.c_str()) != SSH_OK) {
    log.Line("REXEC " + where + ": cannot start the command: " + session.Error());
    return false;
  }
  if (!CopyOutput(channel.get(), log)) {
    log.Line("REXEC " + where + ": connection lost: " + session.Error());
    return false;
  }
  // The exit status comes around the end of the output; asked for before the
  // channel is closed, so that it is not lost with it.
  int status = ssh_channel_get_exit_status(channel.get());
  ssh_channel_send_eof(channel.get());
  ssh_channel_close(channel.get());
  // Negative when the server sent no status, for example because a signal ended the command.
  if (status < 0) {
    log.Line("REXEC " + where + ": the command ended without an exit status");
    return false;
  }
  log.Line("REXEC " + where + ": exit status " + std::to_string(status));
  // A command that exits with 3 is logged as such and gives false, so false alone does not mean
  // that the connection failed.
  return status == 0;
}

}  // namespace vxwnt
