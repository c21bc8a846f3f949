/*
 * Runs the whole service on a fake clock and checks what leaves it: mail at a test SMTP server,
 * entries at a syslog socket, launches of the custom mailer, and lines in the logs. Each test
 * fills the store first, then starts the service and moves it on second by second; programs are
 * not really run, the fake launcher hands out a handle and the test decides the exit code. Start
 * and end are thus separate notices, one second apart, and a test has to account for both.
 */
#include "followup/notification.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "service/mainform.h"
#include "store/password_scramble.h"
#include "testing/fake_clock.h"
#include "testing/fake_process_launcher.h"
#include "testing/smtp_test_server.h"
#include "testing/store_fixture.h"
#include "testing/syslog_receiver.h"

namespace vx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Notifications as the job loop sends them, on the fake clock: mail to a real
// SMTP server, event-log entries to a socket of the test's own.
class NotificationTest : public ::testing::Test {
 protected:
  // The clock starts two seconds before the jobs' due time, so the second tick is the one at
  // 10:30:00.
  NotificationTest() : clock_(At(2002, 4, 15, 10, 29, 58)), event_log_(dir_.File("log")) {
    fixture_.Set("NT Service", {{"bNewJobsToRead", "0"}});
    // The log checks below look for debug lines and for the e-mail summary, which are written only
    // with these settings on.
    fixture_.Set("Config", {{"bLogDebugInfo", "1"}, {"bSaveDebug", "1"}, {"bLogEmails", "1"}});
  }
  // The port is asked of the running server, so the server must be created before this call.
  void UseServer(const SmtpTestServer& server) {
    fixture_.Set("Email", {{"sSMTPServer", "127.0.0.1"},
                           {"iSMTPPort", std::to_string(server.port())},
                           {"sSMTPUserAddress", "vantorix@example.com"}});
  }
  void Start() {
    // Created here and not in the constructor, so that a test can fill the store before the
    // service exists.
    service_ = std::make_unique<TMainform>(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
    // Both mail members are replaced before Start(), so the first notice already goes to the
    // test's own socket, and a port lookup finds nothing whatever the host has configured.
    service_->context().mail.service_port = [](const std::string&) { return std::nullopt; };
    service_->context().mail.event_log_socket = event_log_.path();
    service_->Start();
  }
  // Moves the clock, then ticks, once per second. Jumping several seconds at once would skip the
  // passes between, and with them the expected time stamps.
  void Run(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock_.AdvanceSeconds(1);
      service_->Tick();
    }
  }
  // A program job due at 10:30:00 whose exit code must be 0.
  void AddProgram(const std::string& name,
                  std::initializer_list<std::pair<std::string, std::string>> values) {
    fixture_.AddJob(name, {{"iHour", "10"},
                           {"iMin", "30"},
                           {"sProgram", "/bin/p"},
                           {"bUseErrLevel", "1"},
                           {"iErrLevValue", "0"}});
    // Written after the common values into the same job, so a test adds its notification settings
    // to a complete program job.
    fixture_.Set("TimedJobs\\" + name, values);
  }
  // Starts the service, lets the program start at 10:30:00 and end at
  // 10:30:01 with `exit_code`.
  void RunProgram(uint32_t exit_code) {
    Start();
    // The start must be announced to the launcher before the clock reaches 10:30:00. The exit is
    // then set between two ticks, so the pass at 10:30:01 is the one that sees the end.
    ProcessHandle handle = launcher_.ExpectStart();
    Run(2);
    launcher_.Exit(handle, exit_code);
    Run(1);
  }
  // The job log and the debug log.
  std::string JobLog() {
    // Joined, a search for a line succeeds whichever log took it, and a check that a text is
    // absent covers both logs.
    return ReadWholeFile(fixture_.home() + "/log/vxrun.log") +
           ReadWholeFile(fixture_.home() + "/log/vxdebug.log");
  }

  // The order matters: event_log_ is built from a path in dir_, and service_, declared last, is
  // destroyed first, while the clock, the launcher and the fixture it points to still exist.
  TempDir dir_;
  StoreFixture fixture_;
  FakeClock clock_;
  FakeProcessLauncher launcher_;
  SyslogReceiver event_log_;
  std::unique_ptr<TMainform> service_;
};

TEST_F(NotificationTest, FailedEndMailCarriesTheExitCodeTest) {
  SmtpTestServer server;
  UseServer(server);
  std::string attachment = dir_.File("report.csv");
  WriteWholeFile(attachment, "a,b\r\n");
  // Of the four phase flags only the one for a failed end is set, so the successful start sends no
  // mail.
  AddProgram("Backup", {{"bNotifyCode", "1"},
                        {"iNotifyType", "1"},
                        {"bNotifyEndf", "1"},
                        {"bNotifyFailInfo", "1"},
                        {"sNotifyMessageFailEnd", "Backup did not finish."},
                        {"sNotifyRecipFail0", "admin@example.com"},
                        {"sNotifyRecipFail1", "oncall@example.com"},
                        {"sNotifyAttachFail0", dir_.File("missing.log")},
                        {"sNotifyAttachFail1", attachment}});
  // Exit code 3 differs from the required 0, which makes the run a failure.
  RunProgram(3);
  std::string mail = server.Message(1);
  // The first recipient goes into To, the next into Cc.
  EXPECT_THAT(mail, HasSubstr("header To: <admin@example.com>\n"));
  EXPECT_THAT(mail, HasSubstr("header Cc: <oncall@example.com>\n"));
  EXPECT_THAT(mail, HasSubstr("header Subject: Automatic Email Notification\n"));
  // Three parts, each set off by a blank line: the status line, the job's own message for a failed
  // end, and the description of the failed exit code test. The line breaks appear as escapes in
  // the server's record.
  EXPECT_THAT(mail, HasSubstr("\ntext 0 2002-04-15 10:30:01 am Job: Backup ended status: failed "
                              "\\r\\n\\r\\nBackup did not finish.\\r\\n\\r\\nerrorlevel test: "
                              "3\\r\\n\n"));
  EXPECT_THAT(mail, HasSubstr("part 1 text/csv - quoted-printable report.csv\n"))
      << "the missing attachment is skipped, the later one is sent";
  EXPECT_EQ(server.message_count(), 1) << "the start was not to be reported";
  std::string log = JobLog();
  // The order is type, successful start, successful end, failed start, failed end.
  EXPECT_THAT(log, HasSubstr("(Backup) Debug:  Starting Email Notification, flags: "
                             "1,False,False,False,True\r\n"));
  EXPECT_THAT(log, HasSubstr("(Backup) Debug:  email: SMTP - recipients: 2 successful\r\n"));
  EXPECT_THAT(log, HasSubstr("(Backup) Job  Email Notification:  successful\r\n"));
}

TEST_F(NotificationTest, RefusedMailIsReportedInTheLogOnly) {
  SmtpTestServer server("refuse-rcpt");
  UseServer(server);
  AddProgram("Backup", {{"bNotifyCode", "1"},
                        {"iNotifyType", "1"},
                        {"bNotifyEnds", "1"},
                        {"sNotifyRecipSucc0", "admin@example.com"}});
  RunProgram(0);
  std::string log = JobLog();
  // One of the two spaces ends the label, the other begins the error text.
  EXPECT_THAT(log, HasSubstr("(Backup) Debug:  smtp email failed:  5.1.1 No such user here\r\n"));
  EXPECT_THAT(log, HasSubstr("(Backup) Job  Email Notification:  failed\r\n"));
  // The program succeeded, and the refused mail must not turn the job's own status into a failure.
  EXPECT_EQ(fixture_.Get("TimedJobs\\Backup", "bLastStartStatus"), "1");
}

TEST_F(NotificationTest, RefusedLogonKeepsThePasswordOutOfTheLogs) {
  SmtpTestServer server("save", {"--auth", "mailer:right-pw"});
  UseServer(server);
  // The password is stored in scrambled form and differs from the one the server accepts, so the
  // logon is refused before a message is passed on.
  fixture_.Set("Email", {{"sSMTPAuthUser", "mailer"},
                         {"sSMTPAuthPassword", ScrambleForStore("wrong-pw", ScrambleKey{})}});
  AddProgram("Backup", {{"bNotifyCode", "1"},
                        {"iNotifyType", "1"},
                        {"bNotifyEnds", "1"},
                        {"sNotifyRecipSucc0", "admin@example.com"}});
  RunProgram(0);
  std::string log = JobLog();
  EXPECT_THAT(log, HasSubstr("(Backup) Debug:  smtp email failed:  5.7.8 Authentication "
                             "credentials invalid\r\n"));
  // Searches for the plain password with debug logging on, where the transport's error text is
  // written out.
  EXPECT_THAT(log, Not(HasSubstr("wrong-pw")));
  EXPECT_EQ(server.message_count(), 0);
}

TEST_F(NotificationTest, LocalMailSystemGetsTheFirst255Characters) {
  std::string record = dir_.File("message");
  std::string sendmail = dir_.File("sendmail");
  // Stands in for the mail program: it copies its standard input to a file the test can read. It
  // needs the execute bits set below.
  WriteWholeFile(sendmail, "#!/bin/sh\ncat > " + record + "\n");
  chmod(sendmail.c_str(), 0755);
  // The variable holds for the whole process, so it is removed after the run to keep it from
  // reaching other tests.
  setenv("VX_SENDMAIL", sendmail.c_str(), 1);
  AddProgram("Backup", {{"bNotifyCode", "1"},
                        {"iNotifyType", "0"},
                        {"bNotifyEnds", "1"},
                        {"sNotifyMessageSuccEnd", std::string(300, 'm')},
                        {"sNotifyRecipSucc0", "admin@example.com"}});
  RunProgram(0);
  unsetenv("VX_SENDMAIL");
  std::string message = ReadWholeFile(record);
  EXPECT_THAT(message, HasSubstr("Subject: Automatic Email Notification\r\n"));
  std::string status = "2002-04-15 10:30:01 am Job: Backup ended status: successful \r\n\r\n";
  // The status line with its blank line takes 64 characters, leaving 191 of the 300 'm' in the
  // limit of 255. The line break expected right after them proves the cut.
  EXPECT_THAT(message, HasSubstr(status + std::string(255 - status.size(), 'm') + "\r\n"));
  EXPECT_THAT(JobLog(), HasSubstr("(Backup) Debug:  email: MAPI - recipients: 1 successful\r\n"));
}

TEST_F(NotificationTest, EventLogEntriesForSuccessAndFailure) {
  fixture_.Set("Config", {{"iNTEventLogActive", "1"}, {"bNTEventLogUser", "1"}});
  AddProgram("Backup", {{"bWriteToEventLog", "1"}, {"iEventLogId", "42"}});
  RunProgram(0);
  std::vector<std::string> entries = event_log_.Take();
  ASSERT_EQ(entries.size(), 2u) << "the start and the end";
  // The number is the syslog priority, facility times 8 plus severity: 3 * 8 + 6 = 30, the daemon
  // facility at level info.
  EXPECT_THAT(entries[0], HasSubstr("<30>Apr 15 10:30:00 Vantorix["));
  EXPECT_THAT(entries[1], HasSubstr("<30>Apr 15 10:30:01 Vantorix["));
  // The check stops before the user name, which depends on the account running the test.
  EXPECT_THAT(entries[1], HasSubstr("]: Job: Backup completed successfully [event ID 42, category "
                                    "0, audit success, user "));
}

TEST_F(NotificationTest, EventLogTypeTwoWritesFailuresOnly) {
  fixture_.Set("Config", {{"iNTEventLogActive", "1"}, {"iNTEventLogType", "2"}});
  AddProgram("Backup", {{"bWriteToEventLog", "1"}});
  RunProgram(3);
  std::vector<std::string> entries = event_log_.Take();
  ASSERT_EQ(entries.size(), 1u) << "the successful start writes nothing";
  // 3 * 8 + 3 = 27, the same facility at level error.
  EXPECT_THAT(entries[0], HasSubstr("<27>Apr 15 10:30:01 Vantorix["));
  // No event ID is stored for this job, so the default 1 appears. The bracket closes right after
  // the outcome because the user name was not asked for.
  EXPECT_THAT(entries[0], HasSubstr("]: Job: Backup completed with failure status [event ID 1, "
                                    "category 0, audit failure]"));
}

TEST_F(NotificationTest, PhasesSwitchedOffSendNothing) {
  SmtpTestServer server;
  UseServer(server);
  // The job wants both mails and log entries, so only these two switches can explain the silence.
  fixture_.Set("Email", {{"bNotifyonStart", "0"}, {"bNotifyonEnd", "0"}});
  fixture_.Set("Config", {{"iNTEventLogActive", "1"}});
  AddProgram("Backup", {{"bNotifyCode", "1"},
                        {"iNotifyType", "1"},
                        {"bNotifyStarts", "1"},
                        {"bNotifyEnds", "1"},
                        {"sNotifyRecipSucc0", "admin@example.com"},
                        {"bWriteToEventLog", "1"}});
  RunProgram(0);
  EXPECT_THAT(event_log_.Take(), IsEmpty());
  EXPECT_EQ(server.connection_count(), 0);
  // The phase switch is read before the mail step, so not even the line with the flags is logged.
  EXPECT_THAT(JobLog(), Not(HasSubstr("Starting Email Notification")));
}

TEST_F(NotificationTest, EndSwitchedOffStillReportsTheStart) {
  fixture_.Set("Email", {{"bNotifyonEnd", "0"}});
  fixture_.Set("Config", {{"iNTEventLogActive", "1"}});
  AddProgram("Backup", {{"bWriteToEventLog", "1"}});
  RunProgram(0);
  // The one entry belongs to the start; each phase has its own switch.
  EXPECT_EQ(event_log_.Take().size(), 1u);
}

TEST_F(NotificationTest, CustomMailerGetsRecipientTextAndSubjectOnceAfterTheLastRetry) {
  fixture_.Set("Email", {{"sCustomEmailPath", "mailer"}, {"sCustomEmailParam", "--quiet"}});
  // Slot 0 holds an integer variable with value 7, which the failure text quotes further down.
  fixture_.Set("Variables", {{"VarName0", "Count"}, {"VarType0", "1"}, {"VarInt0", "7"}});
  // An e-mail job without recipients fails inside the pass; it is retried once.
  fixture_.AddJob("Mail", {{"iHour", "10"},
                           {"iMin", "30"},
                           {"iJobType", "6"},
                           {"bPostRetry", "1"},
                           {"iPostMaxRetries", "1"},
                           {"iPostDelayMinSec", "1"},
                           {"iPostRetryDelay", "2"},
                           {"bNotifyCode", "1"},
                           {"iNotifyType", "2"},
                           {"bNotifyStartf", "1"},
                           {"bNotShowFailVar", "1"},
                           {"sNotFailVar", "Count"},
                           {"sNotifySubjFail", "Mail job failed"},
                           {"sNotifyRecipFail0", "admin@example.com"},
                           {"sNotifyRecipFail1", "other@example.com"}});
  Start();
  // Reaches 10:30:00, where the first attempt fails. No notice may go out yet.
  Run(2);
  EXPECT_THAT(launcher_.detached_starts(), IsEmpty()) << "a retry is still to come";
  launcher_.ExpectStartDetached();
  // Goes on to 10:30:05, which covers the retry and its failure; two failed attempts lead to one
  // launch.
  Run(5);
  ASSERT_EQ(launcher_.detached_starts().size(), 1u);
  // The configured program and parameter come first, then recipient, text and subject. The second
  // recipient is not passed on, and the last digit of the seconds is left open, since the retry
  // sets the time.
  EXPECT_THAT(launcher_.detached_starts()[0].argv,
              ElementsAre("mailer", "--quiet", "admin@example.com",
                          ::testing::StartsWith("2002-04-15 10:30:0"), "Mail job failed"));
  // The job failed while starting, so the text says "started" and the flag for a failed start
  // applies. The variable's line must end the text.
  EXPECT_THAT(launcher_.detached_starts()[0].argv[3],
              ::testing::EndsWith(" Job: Mail started status: failed \r\n\r\nVariable \"Count\" "
                                  "value is: 7"));
  EXPECT_THAT(JobLog(), HasSubstr("(Mail) Debug:  email: Custom Emailer  successful\r\n"));
}

}  // namespace
}  // namespace vx
