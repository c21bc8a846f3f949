/*
 * Sets up one local login account that tests share and returns its password and ids. Under an
 * exclusive file lock it reads the stored password or generates one, adds the user if missing, and
 * runs chpasswd when either was new. The password file is written before the account is touched
 * and removed again if chpasswd fails.
 */
#include "testing/test_account.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "testing/child_process.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

constexpr char kName[] = "vxtest-vxwnt";
constexpr char kStateDir[] = "/var/lib/vantorix-tests";

std::string RandomPassword() {
  unsigned char bytes[12] = {};
  FILE* random = std::fopen("/dev/urandom", "rb");
  if (random != nullptr) {
    if (std::fread(bytes, 1, sizeof bytes, random) != sizeof bytes) bytes[0] = 0;
    std::fclose(random);
  }
  std::string text = "Vx-";
  for (unsigned char byte : bytes) {
    const char* digits = "0123456789abcdef";
    // High half first: byte 0xa7 becomes "a7". Twelve bytes give 24 digits, 27 characters with the
    // prefix.
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// Holds an exclusive lock on the state folder's lock file while it lives, so
// two tests never make the account at the same time.
class StateLock {
 public:
  StateLock() {
    mkdir(kStateDir, 0700);
    fd_ = open((std::string(kStateDir) + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Blocks until the current holder closes its descriptor. O_CLOEXEC above keeps programs run
    // under the lock from inheriting the descriptor and holding the lock on.
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~StateLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

std::optional<TestAccount> EnsureTestAccount(std::string* why) {
  if (geteuid() != 0) {
    *why = "needs root to make and use the test account " + std::string(kName);
    return std::nullopt;
  }
  // Held until the function returns, so a waiting test finds either a finished account or a
  // cleaned-up failure.
  StateLock lock;
  if (!lock.ok()) {
    *why = std::string("cannot lock ") + kStateDir;
    return std::nullopt;
  }
  std::string password_file = std::string(kStateDir) + "/" + kName + ".password";
  std::string password = ReadWholeFile(password_file);
  // A missing file and an empty one read alike, and both lead to a new password.
  bool fresh = password.empty();
  if (fresh) {
    password = RandomPassword();
    int fd = open(password_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 ||
        write(fd, password.data(), password.size()) != static_cast<ssize_t>(password.size())) {
      if (fd >= 0) close(fd);
      *why = "cannot write " + password_file;
      return std::nullopt;
    }
    close(fd);
  }
  if (getpwnam(kName) == nullptr) {
    std::string err;
    if (RunToEnd({"useradd", "-m", "-s", "/bin/sh", "-c", "Vantorix test account", kName}, nullptr,
                 &err) != 0) {
      *why = "useradd failed: " + err;
      return std::nullopt;
    }
    // A password file may outlive its account; the new account must then be given that stored
    // password.
    fresh = true;
  }
  if (fresh) {
    // The password goes to chpasswd through a root-only file, never on a
    // command line.
    std::string line_file = std::string(kStateDir) + "/chpasswd-input";
    int fd = open(line_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::string line = std::string(kName) + ":" + password + "\n";
    bool written =
        fd >= 0 && write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0) close(fd);
    std::string err;
    int code =
        written ? RunToEnd({"sh", "-c", "chpasswd < '" + line_file + "'"}, nullptr, &err) : -1;
    unlink(line_file.c_str());
    if (code != 0) {
      // If the file stayed, the next call would find both password and account, skip chpasswd and
      // return a password that was never set.
      unlink(password_file.c_str());
      *why = "chpasswd failed: " + err;
      return std::nullopt;
    }
  }
  // Looked up again because the account may have been made only just now.
  struct passwd* entry = getpwnam(kName);
  if (entry == nullptr) {
    *why = std::string("no account ") + kName + " after useradd";
    return std::nullopt;
  }
  return TestAccount{kName, password, entry->pw_uid, entry->pw_gid};
}

}  // namespace vx
