/*
 * Drives RunNetworkJob through a store fixture and checks its outcome, its log lines and what it
 * hands to the system. Ping runs get scripted echo outcomes through a FakeEnv, except one that
 * pings the loopback address for real. Connect and disconnect runs start small shell scripts,
 * named by VX_MOUNT and VX_UMOUNT, that append their arguments to a record file which the test
 * then reads. Values set in one step of a test stay in the store for its later steps.
 */
#include "jobs/system/network_job.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/directory.h"
#include "store/password_scramble.h"
#include "testing/fake_env.h"
#include "testing/handler_fixture.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Plays one outcome per request; fails the test on a request it has no outcome for.
class ScriptedEcho : public EchoSender {
 public:
  explicit ScriptedEcho(std::deque<EchoOutcome> outcomes) : outcomes_(std::move(outcomes)) {}
  EchoOutcome Send(const std::string& host, int timeout_ms) override {
    // Recorded before the script is checked, so an unexpected request shows up here too. An entry
    // looks like "far.example/500".
    hosts.push_back(host + "/" + std::to_string(timeout_ms));
    if (outcomes_.empty()) {
      ADD_FAILURE() << "unexpected echo request to " << host;
      return {};
    }
    EchoOutcome next = outcomes_.front();
    outcomes_.pop_front();
    return next;
  }
  std::vector<std::string> hosts;

 private:
  std::deque<EchoOutcome> outcomes_;
};

// Lends a ScriptedEcho that the test keeps to the one run that opens it.
class LentEcho : public EchoSender {
 public:
  explicit LentEcho(EchoSender& echo) : echo_(echo) {}
  EchoOutcome Send(const std::string& host, int timeout_ms) override {
    return echo_.Send(host, timeout_ms);
  }

 private:
  EchoSender& echo_;
};

EchoOutcome TimedOut(const std::string& address) {
  // 11010 is the status whose text the log gives as "Request timed out".
  return EchoOutcome{true, 0, address, 0, 0, 11010};
}
EchoOutcome Answered(const std::string& address) { return EchoOutcome{true, 1, address, 56, 3, 0}; }

class NetworkJobTest : public ::testing::Test {
 protected:
  NetworkJobTest() : fixture_(At(2002, 4, 15, 10, 30, 0)) {
    // Type 7 is the network job; each test then adds the values it needs to this entry.
    fixture_.AddJob("Net", {{"iJobType", "7"}});
  }
  ~NetworkJobTest() override {
    // The environment belongs to the whole process, so a helper left set here would also be used
    // by later tests.
    unsetenv("VX_MOUNT");
    unsetenv("VX_UMOUNT");
  }
  void Values(std::initializer_list<std::pair<std::string, std::string>> values) {
    fixture_.Set("TimedJobs\\Net", values);
  }
  bool Run() {
    HandlerContext handler = fixture_.Context();
    // The job keeps a reference to the name in this temporary JobRun, which lives until the
    // comparison is done.
    return RunNetworkJob(handler, JobRun{"Net", 0, ""}) == JobOutcome::kSucceeded;
  }
  // A run whose echo is `echo`, on a machine that offers nothing else.
  bool RunWithEcho(EchoSender& echo) {
    // The run owns and destroys the sender it opens, so it gets a wrapper and the test can still
    // read echo.hosts afterwards. The lambda refers to echo, so it must be replaced before a run
    // that comes after echo's lifetime.
    fake_.open_echo = [&echo](std::unique_ptr<EchoSender>* opened) {
      *opened = std::make_unique<LentEcho>(echo);
      return Status();
    };
    fixture_.UseEnv(fake_);
    return Run();
  }
  // A fake mount helper: records its arguments, the mode and text of the
  // credentials file it was given, and ends with `code`.
  void FakeHelper(const char* variable, int code) {
    std::string script = fixture_.home() + "/" + variable;
    // The script looks at the credentials file while it runs, because the file is gone once the
    // job ends. The record then holds the argument line, the file mode and the file's text, in
    // that order. Calling FakeHelper again changes the exit code but keeps the record.
    WriteWholeFile(script,
                   "#!/bin/sh\n"
                   "echo \"$@\" >> '" +
                       Record() +
                       "'\n"
                       "for a in \"$@\"; do case \"$a\" in credentials=*) f=${a#credentials=};"
                       " stat -c %a \"$f\" >> '" +
                       Record() + "'; cat \"$f\" >> '" + Record() +
                       "';; esac; done\n"
                       "exit " +
                       std::to_string(code) + "\n");
    chmod(script.c_str(), 0755);
    setenv(variable, script.c_str(), 1);
  }
  std::string Record() const { return fixture_.home() + "/helper.txt"; }
  std::string DebugLog() { return fixture_.DebugLog(); }
  std::string JobLog() { return fixture_.JobLog(); }

  HandlerFixture fixture_;
  // The machine of the ping runs, which offers nothing but the echo.
  FakeEnv fake_;
};

TEST_F(NetworkJobTest, PingsTheLoopbackAddressForReal) {
  IcmpEchoSender echo;
  // Stops here when the machine does not allow an echo socket, since the run below could not
  // succeed either.
  ASSERT_TRUE(echo.status().ok()) << echo.status().message();
  Values({{"iNetJobType", "2"}, {"sNetJobRemote", "127.0.0.1"}, {"iNetJobAttempts", "3"}});
  EXPECT_TRUE(Run());
  // The empty brackets are the missing job name: the reply line is logged without one, unlike the
  // attempt line.
  EXPECT_THAT(DebugLog(), HasSubstr("<svc> () Debug:  ping. Received 56 bytes from 127.0.0.1 in "));
  EXPECT_THAT(DebugLog(),
              HasSubstr("(Net) Debug:  ping. remote: 127.0.0.1, attempt: 1 successful"));
  EXPECT_THAT(DebugLog(), Not(HasSubstr("attempt: 2")));
}

TEST_F(NetworkJobTest, AttemptsStopAtTheFirstReply) {
  ScriptedEcho echo({TimedOut("192.0.2.7"), Answered("192.0.2.7")});
  Values({{"iNetJobType", "2"},
          {"sNetJobRemote", "far.example"},
          {"iNetJobAttempts", "3"},
          {"iNetJobTimeout", "500"}});
  EXPECT_TRUE(RunWithEcho(echo));
  // Two requests although three are allowed, and both carry the configured timeout.
  EXPECT_EQ(echo.hosts, (std::vector<std::string>{"far.example/500", "far.example/500"}));
  std::string log = DebugLog();
  EXPECT_THAT(log, HasSubstr("() Debug:  ping. Cannot ping host (192.0.2.7) : Request timed out"));
  EXPECT_THAT(log, HasSubstr("(Net) Debug:  ping. remote: far.example, attempt: 1 failed"));
  EXPECT_THAT(log, HasSubstr("(Net) Debug:  ping. remote: far.example, attempt: 2 successful"));
}

TEST_F(NetworkJobTest, PingFailures) {
  {
    SCOPED_TRACE("a name that does not resolve gives no reply line");
    // One outcome is scripted and the attempts are left at their default; a default above 1 would
    // ask for a second and fail the test.
    ScriptedEcho echo({EchoOutcome{}});
    Values({{"iNetJobType", "2"}, {"sNetJobRemote", "nowhere"}});
    EXPECT_FALSE(RunWithEcho(echo));
    EXPECT_THAT(DebugLog(), Not(HasSubstr("Cannot ping host ()")));
  }
  {
    SCOPED_TRACE("no attempts sends nothing");
    // With an empty script, a single request would already fail the test. The type is still ping
    // from the block above.
    ScriptedEcho echo({});
    Values({{"iNetJobAttempts", "0"}});
    EXPECT_FALSE(RunWithEcho(echo));
  }
  {
    SCOPED_TRACE("an error status has its text");
    ScriptedEcho echo({EchoOutcome{true, 0, "192.0.2.9", 0, 0, 11003}});
    Values({{"iNetJobAttempts", "1"}});
    EXPECT_FALSE(RunWithEcho(echo));
    EXPECT_THAT(DebugLog(),
                HasSubstr("Cannot ping host (192.0.2.9) : Destination host unreachable"));
  }
  {
    SCOPED_TRACE("no echo socket fails with a line");
    fake_.open_echo = [](std::unique_ptr<EchoSender>*) {
      return Status::Failure("no ICMP echo socket: Permission denied");
    };
    fixture_.UseEnv(fake_);
    // Plain Run, because RunWithEcho would replace the failing open_echo.
    EXPECT_FALSE(Run());
    EXPECT_THAT(JobLog(),
                HasSubstr("(Net) Job  ping failed: no ICMP echo socket: Permission denied"));
  }
}

TEST_F(NetworkJobTest, OtherJobTypesDoNothingAndSucceed) {
  Values({{"iNetJobType", "3"}});
  EXPECT_TRUE(Run());
}

TEST_F(NetworkJobTest, ConnectHandsTheCredentialsInAPrivateFileThatIsRemoved) {
  FakeHelper("VX_MOUNT", 0);
  // iNetJobType is left unset and the run connects. The password is stored scrambled, and the
  // helper has to see it in plain text.
  Values({{"sNetJobLocal", "/mnt/x"},
          {"sNetJobRemote", "\\\\server\\share"},
          {"sNetJobUserName", "backup"},
          {"sNetJobPassword", ScrambleForStore("s3cret pw", ScrambleKey{})}});
  EXPECT_TRUE(Run());
  std::string record = ReadWholeFile(Record());
  // The backslashes of the stored share name reach the helper as slashes, behind a "--" that ends
  // its options.
  EXPECT_THAT(record, HasSubstr("-t cifs -o credentials=" + fixture_.home() + "/run/credentials."));
  EXPECT_THAT(record, HasSubstr(" -- //server/share /mnt/x\n"));
  // The mode 600 comes first, so the file was already private to its owner when the helper could
  // read it.
  EXPECT_THAT(record, HasSubstr("600\nusername=backup\npassword=s3cret pw\n"));
  EXPECT_THAT(record.substr(0, record.find('\n')), Not(HasSubstr("s3cret")))
      << "never on the command line";
  // An empty run folder shows that the credentials file was removed after the mount.
  EXPECT_EQ(ListDirectory(fixture_.home() + "/run").value().size(), 0u);
  EXPECT_THAT(DebugLog(),
              HasSubstr("Debug:  connect. local: /mnt/x remote: \\\\server\\share successful"));
  EXPECT_THAT(JobLog() + DebugLog(), Not(HasSubstr("s3cret")));
}

TEST_F(NetworkJobTest, ConnectFailures) {
  // The helper's exit code 32 has to come back as a failed job.
  FakeHelper("VX_MOUNT", 32);
  Values({{"sNetJobLocal", "/mnt/x"}, {"sNetJobRemote", "//server/share"}});
  EXPECT_FALSE(Run());
  EXPECT_THAT(DebugLog(),
              HasSubstr("Debug:  connect. local: /mnt/x remote: //server/share failed"));

  // The local name from the first step is still set, which is what makes type 2 refused.
  Values({{"iNetJobResType", "2"}});
  EXPECT_FALSE(Run());
  EXPECT_THAT(JobLog(), HasSubstr("Job  connect failed: Cannot be set when ResourseType is rtAny"));

  Values({{"iNetJobResType", "1"}, {"sNetJobUserName", "a\ndomain=evil"}});
  // The helper would succeed now, so the failure can come only from the line break in the user
  // name.
  FakeHelper("VX_MOUNT", 0);
  EXPECT_FALSE(Run()) << "a line break could add credentials-file options";
}

TEST_F(NetworkJobTest, DisconnectUsesTheTrimmedLocalNameElseTheRemoteOne) {
  FakeHelper("VX_UMOUNT", 0);
  Values({{"iNetJobType", "1"},
          {"sNetJobLocal", " /mnt/x "},
          {"sNetJobRemote", "\\\\s\\share"},
          {"bNetJobForce", "1"}});
  EXPECT_TRUE(Run());
  // A local name of blanks counts as empty, so this run has to use the remote name, and without
  // force there is no --lazy.
  Values({{"sNetJobLocal", "  "}, {"bNetJobForce", "0"}});
  EXPECT_TRUE(Run());
  // The helper appends, so the record holds both runs, the forced one first.
  EXPECT_EQ(ReadWholeFile(Record()), "--lazy -- /mnt/x\n-- //s/share\n");
  FakeHelper("VX_UMOUNT", 1);
  EXPECT_FALSE(Run());
  // The two stored blanks are logged untrimmed between the line's own two, which gives four blanks
  // in a row.
  EXPECT_THAT(DebugLog(), HasSubstr("Debug:  disconnect. local:    remote: \\\\s\\share failed"));
}

TEST_F(NetworkJobTest, ALocalOrRemoteNameBeginningWithADashIsNeverAnOptionOfMountOrUmount) {
  FakeHelper("VX_UMOUNT", 0);
  Values({{"iNetJobType", "1"}, {"sNetJobLocal", "-a"}, {"bNetJobForce", "1"}});
  EXPECT_TRUE(Run());
  // "-a" stands behind "--", where the helper takes it as a name and not as an option.
  EXPECT_EQ(ReadWholeFile(Record()), "--lazy -- -a\n");

  // The record would otherwise still begin with the line of the disconnect above.
  std::filesystem::remove(Record());
  FakeHelper("VX_MOUNT", 0);
  Values({{"iNetJobType", "0"}, {"sNetJobLocal", "--bind"}, {"sNetJobRemote", "-oremount"}});
  EXPECT_TRUE(Run());
  std::string first_line = ReadWholeFile(Record());
  // Keeps the argument line alone; the mode and text of the credentials file follow it.
  first_line.erase(first_line.find('\n'));
  EXPECT_THAT(first_line, ::testing::StartsWith("-t cifs -o credentials="));
  EXPECT_THAT(first_line, ::testing::EndsWith(" -- -oremount --bind"));
}

TEST_F(NetworkJobTest, ACredentialWithACarriageReturnOrLineFeedIsRefused) {
  FakeHelper("VX_MOUNT", 0);
  Values({{"sNetJobLocal", "/mnt/x"}, {"sNetJobRemote", "//server/share"}});
  // CR and LF are tried one at a time, as a check for just one of them would let the other
  // through.
  for (const char* user : {"a\rdomain=evil", "a\ndomain=evil"}) {
    Values({{"sNetJobUserName", user}});
    EXPECT_FALSE(Run()) << user;
  }
  // The helper creates the record when it starts, so a missing record proves that it did not run.
  EXPECT_FALSE(std::filesystem::exists(Record())) << "mount never ran";
  EXPECT_THAT(JobLog(),
              HasSubstr("(Net) Job  connect failed: a user name or password cannot hold a line "
                        "break or NUL"));
}

}  // namespace
}  // namespace vx
