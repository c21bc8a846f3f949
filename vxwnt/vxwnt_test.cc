// The built libvxwnt.so, loaded by path and called as the service calls it,
// against a real sshd on 127.0.0.1 and the system's PAM with a test account.
#include <dlfcn.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/ssh_test_server.h"
#include "testing/temp_dir.h"
#include "testing/test_account.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using RExecFunction = bool (*)(const unsigned char*, const unsigned char*, const unsigned char*,
                               const unsigned char*, const unsigned char*, const unsigned char*,
                               uint32_t, int32_t, int32_t, bool);
using SuFunction = bool (*)(const unsigned char*, const unsigned char*, const unsigned char*,
                            const unsigned char*, const unsigned char*, uint32_t, int32_t, int32_t,
                            bool, bool);

// Builds the form the exports take: "db1" becomes the bytes 3, 'd', 'b', '1'. The text must not
// exceed 255 characters, the most that one length byte can hold.
std::vector<unsigned char> ShortText(const std::string& text) {
  std::vector<unsigned char> bytes(text.begin(), text.end());
  bytes.insert(bytes.begin(), static_cast<unsigned char>(text.size()));
  return bytes;
}

// Holds the library open for as long as the object lives; function pointers from Find must not be
// used after that.
class Companion {
 public:
  // RTLD_NOW resolves all function symbols at load, so a missing dependency shows up here and not
  // in the middle of a call.
  Companion() : handle_(dlopen(VXWNT_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~Companion() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  // Null both when the library did not load and when the name is not found, so callers need one
  // check.
  void* Find(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

 private:
  void* handle_;
};

TEST(CompanionLibraryTest, ExportsOnlyItsTwoFunctions) {
  Companion companion;
  EXPECT_NE(companion.Find("WinNTRExecCommand"), nullptr) << dlerror();
  EXPECT_NE(companion.Find("WinNTSUCommand"), nullptr);
  std::string symbols;
  ASSERT_EQ(RunToEnd({"nm", "-D", "--defined-only", VXWNT_PATH}, &symbols), 0);
  std::vector<std::string> exported;
  size_t start = 0;
  for (size_t end; (end = symbols.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = symbols.substr(start, end - start);
    // A line of nm for a 64-bit library has 16 address digits, a space, the kind letter at index
    // 17, a space and the name from index 19, as in "0000000000001139 T WinNTSUCommand".
    char kind = line.size() > 17 ? line[17] : ' ';
    // Code, data and weak symbols count as exports; other kinds, such as the absolute symbols of
    // version names, are passed over.
    if (kind == 'T' || kind == 'D' || kind == 'B' || kind == 'W' || kind == 'V') {
      exported.push_back(line.substr(19));
    }
  }
  EXPECT_THAT(exported, ::testing::UnorderedElementsAre("WinNTRExecCommand", "WinNTSUCommand"));
}

// A folder the test account may write into, under a temporary folder that it
// may pass through.
class AccountFolder {
 public:
  explicit AccountFolder(const TestAccount& account) : path_(dir_.File("box")) {
    // 0711 lets the account pass through to "box" without listing the temporary folder; "box"
    // itself belongs to the account alone.
    chmod(dir_.path().c_str(), 0711);
    mkdir(path_.c_str(), 0700);
    if (chown(path_.c_str(), account.uid, account.gid) != 0) path_.clear();
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  // Must stay declared before path_, whose initializer calls dir_.File.
  TempDir dir_;
  std::string path_;
};

// Each test gets its own sshd, home folder and log file. SetUp makes the server's key known, so a
// test that wants a refusal replaces the known_hosts content before it calls Run.
class RexecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    account_ = EnsureTestAccount(&why);
    if (!account_) GTEST_SKIP() << why;
    server_ = std::make_unique<SshTestServer>();
    ASSERT_TRUE(server_->ok()) << server_->error();
    folder_ = std::make_unique<AccountFolder>(*account_);
    // The account's known_hosts is this test's own, never root's real one.
    const char* home = getenv("HOME");
    if (home != nullptr) old_home_ = home;
    // The library is loaded into this process, so it sees the changed HOME when it looks for
    // known_hosts.
    setenv("HOME", home_.path().c_str(), 1);
    // Must exist before KnowHost writes the file inside it.
    mkdir(home_.File(".ssh").c_str(), 0700);
    KnowHost(server_->KnownHostsLine());
  }
  void TearDown() override {
    if (old_home_) {
      setenv("HOME", old_home_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }

  // Replaces the whole file, so the last call alone decides which keys are known.
  void KnowHost(const std::string& line) { WriteWholeFile(home_.File(".ssh/known_hosts"), line); }

  bool Run(const std::string& command, const std::string& password, const std::string& server) {
    Companion companion;
    auto function = reinterpret_cast<RExecFunction>(companion.Find("WinNTRExecCommand"));
    if (function == nullptr) {
      ADD_FAILURE() << "no WinNTRExecCommand";
      return false;
    }
    // The ShortText temporaries live until the full call expression ends, so the pointers stay
    // valid during the call. The final true turns on the debug lines that a test looks for.
    return function(ShortText(server).data(), ShortText(account_->name).data(),
                    ShortText(password).data(), ShortText(command).data(),
                    ShortText(log_file_).data(), ShortText("Remote").data(), 2147483650u, 0, 1,
                    true);
  }
  bool Run(const std::string& command) {
    return Run(command, account_->password, server_->Address());
  }
  std::string Log() const { return ReadWholeFile(log_file_); }

  std::optional<TestAccount> account_;
  std::unique_ptr<SshTestServer> server_;
  std::unique_ptr<AccountFolder> folder_;
  TempDir home_;
  // Uses home_, so it must be declared after it.
  std::string log_file_ = home_.File("REXEC.LOG");
  std::optional<std::string> old_home_;
};

TEST_F(RexecTest, AppendsTheCommandsOutputToTheLog) {
  WriteWholeFile(log_file_, "earlier run\n");
  EXPECT_TRUE(Run("id -un; echo to-stderr >&2"));
  std::string log = Log();
  EXPECT_THAT(log, StartsWith("earlier run\n"));
  // The line break on both sides shows that the name was printed by id, not merely mentioned in
  // one of the library's own lines.
  EXPECT_THAT(log, HasSubstr("\n" + account_->name + "\n"));
  EXPECT_THAT(log, HasSubstr("to-stderr\n"));
  EXPECT_THAT(log, HasSubstr("vxwnt (Remote) REXEC " + account_->name +
                             "@127.0.0.1:" + std::to_string(server_->port()) + ": exit status 0"));
  EXPECT_THAT(log, HasSubstr("Debug:  REXEC: authenticated"));
  EXPECT_THAT(log, Not(HasSubstr(account_->password)));
}

TEST_F(RexecTest, NonZeroExitStatusFails) {
  // printf leaves the line open; the break expected after "partial" comes from RunLog::Line, which
  // closes it before writing the exit status.
  EXPECT_FALSE(Run("printf partial; exit 3"));
  EXPECT_THAT(Log(), HasSubstr("partial\n"));
  EXPECT_THAT(Log(), HasSubstr(": exit status 3"));
}

TEST_F(RexecTest, WrongPasswordRunsNothing) {
  // The account may write in this folder, so a command that did run would leave the marker; its
  // absence shows that nothing ran.
  std::string marker = folder_->File("ran");
  EXPECT_FALSE(Run("touch " + marker, "not-the-password", server_->Address()));
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_THAT(Log(), HasSubstr(": password authentication failed"));
  EXPECT_THAT(Log(), Not(HasSubstr("not-the-password")));
}

TEST_F(RexecTest, UnknownHostKeyIsRefused) {
  // An empty known_hosts file makes the server's key unknown.
  KnowHost("");
  std::string marker = folder_->File("ran");
  EXPECT_FALSE(Run("touch " + marker));
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_THAT(Log(),
              HasSubstr("the host key is not in " + home_.File(".ssh/known_hosts") + ": refused"));
}

TEST_F(RexecTest, ChangedHostKeyIsRefused) {
  // The server is listed, but with another key, which must give a different message from an
  // unlisted one.
  KnowHost(server_->OtherKeyLine());
  std::string marker = folder_->File("ran");
  EXPECT_FALSE(Run("touch " + marker));
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_THAT(Log(), HasSubstr("the host key differs from the one in"));
}

TEST_F(RexecTest, ServerDownFails) {
  // No server of the test's own is started on this port, so the connection should be refused.
  std::string address = "127.0.0.1:" + std::to_string(FreeLocalPort());
  EXPECT_FALSE(Run("true", account_->password, address));
  EXPECT_THAT(Log(), HasSubstr("cannot connect to " + account_->name + "@" + address));
}

// Needs only the account and its folder: there is no server, and the log lines go to standard
// error, where the tests capture them.
class SuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    account_ = EnsureTestAccount(&why);
    if (!account_) GTEST_SKIP() << why;
    folder_ = std::make_unique<AccountFolder>(*account_);
  }

  bool Run(const std::string& command, const std::string& password) {
    Companion companion;
    auto function = reinterpret_cast<SuFunction>(companion.Find("WinNTSUCommand"));
    if (function == nullptr) {
      ADD_FAILURE() << "no WinNTSUCommand";
      return false;
    }
    // The empty first text is the domain, which the library leaves aside.
    return function(ShortText("").data(), ShortText(account_->name).data(),
                    ShortText(password).data(), ShortText(command).data(),
                    ShortText("AsOther").data(), 2147483650u, 0, 1, true, false);
  }

  std::optional<TestAccount> account_;
  std::unique_ptr<AccountFolder> folder_;
};

TEST_F(SuTest, RunsTheCommandAsTheAccount) {
  std::string out = folder_->File("out");
  ::testing::internal::CaptureStderr();
  // The shell opens the file for the redirection itself, so the file's owner shows which identity
  // the shell had, apart from what id prints.
  bool ok = Run("id -u > " + out + "; echo \"$HOME\" >> " + out, account_->password);
  std::string lines = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ok) << lines;
  struct stat st = {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, account_->uid);
  // Two lines are expected, the uid and then the home from the passwd entry, which shows that HOME
  // is not the service's own.
  EXPECT_EQ(ReadWholeFile(out),
            std::to_string(account_->uid) + "\n" + getpwnam(account_->name.c_str())->pw_dir + "\n");
  EXPECT_THAT(lines, HasSubstr("vxwnt (AsOther) SU " + account_->name + ": exit status 0"));
  EXPECT_THAT(lines, Not(HasSubstr(account_->password)));
}

TEST_F(SuTest, WrongPasswordRunsNothing) {
  std::string marker = folder_->File("ran");
  ::testing::internal::CaptureStderr();
  bool ok = Run("touch " + marker, "not-the-password");
  std::string lines = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ok);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_THAT(lines, HasSubstr("SU " + account_->name + ": password not accepted"));
  EXPECT_THAT(lines, Not(HasSubstr("not-the-password")));
}

// Without root no account can be taken on: a child that has given up root
// asks, and nothing runs.
TEST_F(SuTest, RefusedWhenNotRoot) {
  std::string marker = folder_->File("ran");
  // Giving up root cannot be undone, so a child does it and the test process keeps its rights for
  // later tests.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setuid(65534) != 0) _exit(2);
    // Exit code 0 means that Run returned false, 1 that it returned true, and 2 above that root
    // could not be given up. _exit keeps the child from going on into the rest of the test
    // program.
    _exit(Run("touch " + marker, account_->password) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace vx
