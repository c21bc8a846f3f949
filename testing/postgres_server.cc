/*
 * Creates a throwaway PostgreSQL cluster and runs its server as a child process. Start() finds the
 * binaries and hands over to Launch(), which runs initdb to its end, then starts the server and
 * polls until it answers. `postmaster_` holds a pid only while there is a child to stop; it goes
 * back to -1 once a failed attempt has been reaped, and the destructor relies on that. SQL goes
 * through the psql program, while readiness is asked through libpq.
 */
#include "testing/postgres_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "testing/child_process.h"

namespace vx {
namespace {

constexpr char kSuperuser[] = "vantorix";

// The newest Debian server installation, or $VX_PG_BINDIR; empty when neither has initdb.
std::string FindBinDir() {
  // A set variable is final: if its folder has no executable initdb the result is empty, with no
  // fallback to the installed versions. An empty value counts as not set.
  if (const char* chosen = std::getenv("VX_PG_BINDIR"); chosen != nullptr && *chosen != '\0') {
    return ::access((std::string(chosen) + "/initdb").c_str(), X_OK) == 0 ? chosen : "";
  }
  std::string best;
  int best_version = -1;
  // With an error code the iterator does not throw when the folder is absent; the loop then runs
  // zero times and the result is empty.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    std::string bin = entry.path().string() + "/bin";
    // Compared as numbers, so 15 beats 9, which a text comparison would get wrong. A name that
    // does not start with a digit counts as 0.
    int version = std::atoi(entry.path().filename().c_str());
    if (version > best_version && ::access((bin + "/initdb").c_str(), X_OK) == 0 &&
        ::access((bin + "/postgres").c_str(), X_OK) == 0) {
      best = bin;
      best_version = version;
    }
  }
  return best;
}

// Gives two lowercase digits per byte, high half first: 16 bytes make 32 characters, and the byte
// 0xa7 becomes "a7".
std::string RandomHex(size_t bytes) {
  std::string text;
  FILE* random = std::fopen("/dev/urandom", "rb");
  for (size_t i = 0; i < bytes; ++i) {
    int byte = random != nullptr ? std::fgetc(random) : i * 37;
    const char* digits = "0123456789abcdef";
    text += digits[(byte >> 4) & 15];
    text += digits[byte & 15];
  }
  if (random != nullptr) std::fclose(random);
  return text;
}

// A port of 127.0.0.1 that nobody listens on right now.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  // The port in the zeroed address is 0, which makes the kernel pick a free one; getsockname then
  // reads back its choice. Any failure leaves the result 0.
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  // The socket must be closed before the server can bind the port, which leaves a short gap in
  // which another process may take it.
  if (fd >= 0) ::close(fd);
  return port;
}

// Who runs the server: `nobody` for a root test (the server refuses root),
// else the test's own account.
struct ServerAccount {
  bool switch_user = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

ServerAccount ChooseAccount() {
  ServerAccount account{false, ::geteuid(), ::getegid()};
  // Only root can change to another account, so any other user runs the server as itself.
  if (account.uid != 0) return account;
  if (const passwd* nobody = ::getpwnam("nobody"); nobody != nullptr) {
    account = {true, nobody->pw_uid, nobody->pw_gid};
  }
  return account;
}

// Starts `argv` as the server account with its output appended to `log`.
pid_t StartAs(const ServerAccount& account, const std::vector<std::string>& argv,
              const std::string& log) {
  // The parent returns here with the child's pid. The child goes on below and never returns: it
  // either becomes the program or exits with 126 or 127.
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  // Opened before the account is switched, because the server account may not create files in the
  // test's folder. The descriptor stays usable afterwards. The setsid below makes the child lead
  // its own process group, so the destructor can signal the whole group.
  int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
  }
  ::setsid();
  // The order matters: once setuid has given up root, the groups could no longer be changed. Any
  // failure ends the child rather than run the program under the wrong account.
  if (account.switch_user &&
      (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0)) {
    ::_exit(126);
  }
  // The pointers refer to the strings in `argv`, which stay alive until execv replaces the
  // process; execv needs the closing null.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// The exit code, or -1 while it runs; 128 + signal when killed.
int Reap(pid_t pid, bool wait) {
  int status = 0;
  // A child can be collected only once, so callers must keep the code they get; asking again gives
  // -1, as if it still ran. An exit with 1 gives 1, a SIGKILL gives 137.
  if (::waitpid(pid, &status, wait ? 0 : WNOHANG) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::unique_ptr<PostgresServer> PostgresServer::Start(std::string* why, bool* missing) {
  // The constructor is private, so std::make_unique cannot be used here.
  std::unique_ptr<PostgresServer> server(new PostgresServer());
  server->bin_dir_ = FindBinDir();
  *missing = server->bin_dir_.empty();
  if (*missing) {
    *why =
        "PostgreSQL server binaries not installed (apt-get install postgresql, or set "
        "VX_PG_BINDIR)";
    return nullptr;
  }
  if (!server->Launch(why)) return nullptr;
  return server;
}

bool PostgresServer::Launch(std::string* why) {
  // Remembered so that the destructor can tell this process from a forked copy of it.
  owner_ = ::getpid();
  ServerAccount account = ChooseAccount();
  // The server account must reach its folder inside the test's private one.
  ::chmod(dir_.path().c_str(), 0711);
  std::string own = dir_.File("pg");
  data_dir_ = own + "/data";
  std::string log = dir_.File("server.log");
  std::string initdb_password = own + "/initdb-password";
  std::string password = RandomHex(16);
  // The folder belongs to the server account, since initdb creates the data folder in it under
  // that account.
  if (::mkdir(own.c_str(), 0700) != 0 || ::chown(own.c_str(), account.uid, account.gid) != 0) {
    *why = "cannot make " + own;
    return false;
  }
  // initdb reads this file as the server account, hence the change of owner; it is removed as soon
  // as initdb has ended.
  WriteWholeFile(initdb_password, password + "\n");
  ::chmod(initdb_password.c_str(), 0600);
  ::chown(initdb_password.c_str(), account.uid, account.gid);
  password_file_ = dir_.File("pgpass");
  // The stars match any host, port and database, so the file stays valid when a retry picks
  // another port and for databases created later. libpq ignores a password file that others can
  // read, hence the mode 0600.
  WriteWholeFile(password_file_, std::string("*:*:*:") + kSuperuser + ":" + password + "\n");
  ::chmod(password_file_.c_str(), 0600);

  // No fsync: these clusters live for one test program and never meet a power loss.
  pid_t initdb = StartAs(
      account,
      {bin_dir_ + "/initdb", "-D", data_dir_, "-U", kSuperuser, "--pwfile=" + initdb_password,
       "--auth-local=trust", "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C", "-N"},
      log);
  int code = Reap(initdb, true);
  ::unlink(initdb_password.c_str());
  if (code != 0) {
    *why = "initdb failed (" + std::to_string(code) + "): " + ReadWholeFile(log);
    return false;
  }
  // A port found free may be taken before the server binds it: try a few.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreePort();
    postmaster_ = StartAs(
        account,
        {bin_dir_ + "/postgres", "-D", data_dir_, "-p", std::to_string(port_), "-c",
         "listen_addresses=127.0.0.1", "-c", "unix_socket_directories=" + own, "-c", "fsync=off",
         "-c", "full_page_writes=off", "-c", "max_connections=60", "-c", "shared_buffers=16MB"},
        log);
    // Built anew for each attempt because the port changes. The timeout keeps a single ping from
    // using up the whole wait.
    std::string ping = ConnectionString() + " connect_timeout=2";
    int exited = -1;
    // The wait ends early in two ways, an answered ping or a dead server, and `exited` tells them
    // apart. A server that lost its port to another process thus leads straight to the next
    // attempt instead of a full minute of polling.
    bool ready = WaitUntil(
        [&] {
          exited = Reap(postmaster_, false);
          return exited >= 0 || PQping(ping.c_str()) == PQPING_OK;
        },
        60000);
    if (ready && exited < 0) return true;
    // Still running after 60 s without an answer: it must be killed and reaped before the next
    // attempt uses the same data folder.
    if (exited < 0) {
      ::kill(postmaster_, SIGKILL);
      Reap(postmaster_, true);
    }
    // The pid has been collected and may be reused by the system, so it must not be signalled
    // later.
    postmaster_ = -1;
  }
  *why = "the PostgreSQL server did not start: " + ReadWholeFile(log);
  return false;
}

PostgresServer::~PostgresServer() {
  // A forked test child that exits normally must not stop its parent's server.
  if (postmaster_ < 0 || ::getpid() != owner_) return;
  ::kill(postmaster_, SIGINT);  // fast shutdown: ends the sessions, then the server
  // The poll itself reaps the server, so only the timeout path needs the blocking wait after
  // killing the group.
  if (!WaitUntil([&] { return Reap(postmaster_, false) >= 0; }, 20000)) {
    ::kill(-postmaster_, SIGKILL);
    Reap(postmaster_, true);
  }
}

std::string PostgresServer::ConnectionString(const std::string& database) const {
  return "host=127.0.0.1 port=" + std::to_string(port_) + " user=" + kSuperuser +
         " dbname=" + database + " passfile=" + password_file_;
}

std::string PostgresServer::Uri(const std::string& database) const {
  return std::string("postgresql://") + kSuperuser + "@127.0.0.1:" + std::to_string(port_) + "/" +
         database;
}

// ON_ERROR_STOP makes psql exit with a nonzero code when a statement fails, and -X keeps a user's
// psqlrc from changing its behaviour. Query output is dropped.
bool PostgresServer::Run(const std::string& sql, std::string* error, const std::string& database) {
  std::string out;
  int code = RunToEnd({bin_dir_ + "/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d",
                       ConnectionString(database), "-c", sql},
                      &out, error);
  return code == 0;
}

std::string PostgresServer::NewDatabase(std::string* error) {
  // The counter moves on even when the creation fails, so a name is not tried twice.
  std::string name = "test_" + std::to_string(++databases_);
  return Run("CREATE DATABASE " + name, error) ? name : "";
}

// The statics are initialised once, at the first call, so a failed start is remembered too: later
// callers get null and the same reason at once, without another attempt.
PostgresServer* SharedPostgresServer(std::string* why, bool* missing) {
  static std::string shared_why;
  static bool shared_missing = false;
  static std::unique_ptr<PostgresServer> server =
      PostgresServer::Start(&shared_why, &shared_missing);
  *why = shared_why;
  *missing = shared_missing;
  return server.get();
}

}  // namespace vx
