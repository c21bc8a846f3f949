/*
 * Runs e-mail jobs against a throwaway store and checks what reached the receiving end: a test
 * SMTP server, a shell script that records its arguments and input, or the job log. A typical test
 * starts its server or script, writes the Email section, adds a job's values and then calls the
 * fixture's run helper, which hands a fresh handler straight to RunEmailJob without any schedule.
 * The server has to exist before its settings are written, because its port goes into them. Two
 * parameterized suites cover body text and refused values. The last test goes through TMainform
 * instead, so that the send happens inside a real tick.
 */
#include "jobs/system/email_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "logs/log_paths.h"
#include "platform/posix_process_launcher.h"
#include "runtime/service_context.h"
#include "service/mainform.h"
#include "testing/child_process.h"
#include "testing/fake_clock.h"
#include "testing/fake_process_launcher.h"
#include "testing/smtp_test_server.h"
#include "testing/store_fixture.h"
#include "testing/test_name.h"

namespace vx {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

using Values = std::vector<std::pair<std::string, std::string>>;

// The e-mail job through its handler, against a real SMTP server on 127.0.0.1
// (the services database is left out so that iSMTPPort names its port).
class EmailJobTest : public ::testing::Test {
 protected:
  EmailJobTest()
      : clock_(At(2002, 4, 15, 10, 30, 0)), context_(&clock_, fixture_.home(), &launcher_) {
    context_.source = fixture_.source();
    context_.mail.service_port = [](const std::string&) { return std::nullopt; };
    // The silent-server test has to sit through this limit before its send fails, so a larger
    // value makes that test slower.
    context_.mail.smtp_timeout_seconds = 2;
    // The tests look for result lines such as "Debug:  email: SMTP", which the job writes only
    // when its handler has debug on.
    context_.settings.log_debug_info = true;
    context_.log = LogWriter(context_.source, &clock_, fixture_.home());
    context_.log.SetStartSettings(kDefaultJobLog, true);
    fixture_.Set("Config", {{"bSaveDebug", "1"}});
  }
  void UseServer(const SmtpTestServer& server) {
    fixture_.Set("Email", {{"sSMTPServer", "127.0.0.1"},
                           {"iSMTPPort", std::to_string(server.port())},
                           {"sSMTPUserAddress", "vantorix@example.com|Vantorix Service"}});
  }
  // Values are written one at a time under TimedJobs\name, after the job exists with type 6.
  // Calling it twice in one test gives two independent jobs that share the Email section.
  void AddJob(const std::string& name, const Values& values) {
    fixture_.AddJob(name, {{"iJobType", "6"}});
    for (const auto& [value, text] : values) fixture_.Set("TimedJobs\\" + name, {{value, text}});
  }
  // The handler is built anew for each call, so changes made to it here do not carry over to the
  // next run. The pump only counts its calls, and pumps_ keeps adding up over the runs of one
  // test. With log_emails false the job leaves out its summary line.
  JobOutcome Run(const std::string& name, bool log_emails = true) {
    HandlerContext handler = context_.ForHandlers();
    handler.pump = [this] { ++pumps_; };
    handler.log_emails = log_emails;
    return RunEmailJob(handler, JobRun{name, 0, ""});
  }
  // The job log and the debug log.
  std::string JobLog() {
    // The run log comes first as a whole, then the debug log. The position of a line in the result
    // therefore says nothing about when it was written, and the tests search for substrings
    // instead of comparing order.
    return ReadWholeFile(fixture_.home() + "/log/vxrun.log") +
           ReadWholeFile(fixture_.home() + "/log/vxdebug.log");
  }
  // A file in the home with `contents`.
  std::string HomeFile(const std::string& name, const std::string& contents) {
    std::string path = fixture_.home() + "/" + name;
    WriteWholeFile(path, contents);
    return path;
  }
  // A program that writes its arguments, one a line, and then its standard
  // input, into `record`.
  std::string Recorder(const std::string& record) {
    // The script collects everything in a .tmp file and renames it at the end, so the record
    // appears under its final name only when it is complete. A test may therefore wait for the
    // file to exist and read it at once. Quoting "$@" keeps an argument with spaces on one line.
    std::string path = HomeFile("record.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " +
                                                 record + ".tmp\ncat >> " + record + ".tmp\nmv " +
                                                 record + ".tmp " + record + "\n");
    // A freshly written file has no execute permission, and the script is started as a program.
    chmod(path.c_str(), 0755);
    return path;
  }

  // Members are built in this order and destroyed in reverse. The context is given the fixture's
  // home and the addresses of the clock and the launcher, so it has to stay below all three.
  StoreFixture fixture_;
  FakeClock clock_;
  PosixProcessLauncher launcher_;
  ServiceContext context_;
  int pumps_ = 0;
};

TEST_F(EmailJobTest, OneMessageToTheFirstWithCopiesAndBlindCopies) {
  SmtpTestServer server;
  UseServer(server);
  AddJob("Report", {{"sEmailSubject", "Monthly report"},
                    {"sEmailText0", "Hello"},
                    {"sEmailRecip0", "a@example.com|Anna A"},
                    {"sEmailRecip1", "b@example.com"},
                    {"sEmailRecip2", "c@example.com"},
                    {"sEmailCC0", "d@example.com"},
                    {"sEmailbcc0", "e@example.com"}});
  EXPECT_EQ(Run("Report"), JobOutcome::kSucceeded);
  std::string mail = server.Message(1);
  EXPECT_THAT(mail, HasSubstr("mail_from: vantorix@example.com\n"));
  // The envelope names all five addresses, the blind copy included, while the headers split them:
  // the first recipient goes to To, and the second and third join Cc ahead of sEmailCC0.
  EXPECT_THAT(mail, HasSubstr("rcpt: a@example.com\nrcpt: b@example.com\nrcpt: c@example.com\n"
                              "rcpt: d@example.com\nrcpt: e@example.com\n"));
  EXPECT_THAT(mail, HasSubstr("header From: \"Vantorix Service\" <vantorix@example.com>\n"));
  EXPECT_THAT(mail, HasSubstr("header To: \"Anna A\" <a@example.com>\n"));
  EXPECT_THAT(mail, HasSubstr("header Cc: <b@example.com>, <c@example.com>, <d@example.com>\n"));
  EXPECT_THAT(mail, Not(HasSubstr("<e@example.com>"))) << "a blind copy shows in no header";
  EXPECT_THAT(mail, HasSubstr("header Subject: Monthly report\n"));
  EXPECT_THAT(mail, HasSubstr("header Date: Mon, 15 Apr 2002 10:30:00 "));
  // The ID starts with the fake clock's time, 2002-04-15 10:30:00 written as 20020415103000. The
  // sixteen hex digits after it are matched only by pattern.
  EXPECT_THAT(mail,
              ContainsRegex("header Message-ID: <20020415103000\\.[0-9a-f]{16}@example\\.com>\n"));
  EXPECT_THAT(mail, HasSubstr("part 0 text/plain us-ascii 7bit -\ntext 0 Hello\\r\\n\n"));
  EXPECT_EQ(server.message_count(), 1);
  // The count is 3 and not 5 because the job logs the size of the recipient list alone, without
  // copies and blind copies.
  EXPECT_THAT(JobLog(), HasSubstr("(Report) Debug:  email: SMTP - recipients: 3 attached files: 0 "
                                  "successful\r\n"));
  EXPECT_THAT(JobLog(), HasSubstr("(Report) Email job  successful\r\n"));
}

// The individual mode overwrites its result on each pass of the loop. Bad then good ends as a
// success, good then bad as a failure, although both jobs deliver exactly one message.
TEST_F(EmailJobTest, IndividualMessagesLetTheLastSendDecide) {
  SmtpTestServer server("save", {"--refuse", "bad@example.com"});
  UseServer(server);
  AddJob("LastGood", {{"bEmailDoIndividualEmails", "1"},
                      {"sEmailRecip0", "bad@example.com"},
                      {"sEmailRecip1", "good@example.com"},
                      {"sEmailCC0", "never@example.com"}});
  AddJob("LastBad", {{"bEmailDoIndividualEmails", "1"},
                     {"sEmailRecip0", "good@example.com"},
                     {"sEmailRecip1", "bad@example.com"}});
  EXPECT_EQ(Run("LastGood"), JobOutcome::kSucceeded);
  std::string mail = server.Message(1);
  EXPECT_THAT(mail, HasSubstr("header To: <good@example.com>\n"));
  EXPECT_THAT(mail, Not(HasSubstr("never@"))) << "copies belong to the all-at-once mode";
  EXPECT_EQ(Run("LastBad"), JobOutcome::kFailed);
  // One delivered message from each job; the refused recipient adds none.
  EXPECT_EQ(server.message_count(), 2);
  // The job has two recipients but logs 1, because the loop replaces the recipient list with a
  // single address before each send.
  EXPECT_THAT(JobLog(), HasSubstr("(LastGood) Debug:  email: SMTP - recipients: 1 attached files: "
                                  "0 successful\r\n"));
  // A failed SMTP job leaves two similar lines. The one with the colon comes from the SMTP branch
  // and needs debug; the one without is the summary from RunEmailJob and needs log_emails.
  EXPECT_THAT(JobLog(), HasSubstr("(LastBad) Email job:  failed\r\n"));
  EXPECT_THAT(JobLog(), HasSubstr("(LastBad) Email job  failed\r\n"));
}

TEST_F(EmailJobTest, SilentServerFailsTheJobWhileTheServiceTicks) {
  SmtpTestServer server("silent");
  UseServer(server);
  AddJob("Stuck", {{"sEmailRecip0", "a@example.com"}});
  EXPECT_EQ(Run("Stuck"), JobOutcome::kFailed);
  // More than one call shows that the pump is run repeatedly during the wait, not just once around
  // it.
  EXPECT_GT(pumps_, 1) << "the wait lets the tick run nested passes";
  EXPECT_THAT(JobLog(), HasSubstr("(Stuck) Email job:  failed\r\n"));
}

// The two modes fail by different routes. In individual mode the loop has nothing to go through,
// so the result keeps its initial false; in the other mode the send itself is called with an empty
// list and reports failure before connecting.
TEST_F(EmailJobTest, NoRecipientsFailsWithoutServerContact) {
  SmtpTestServer server;
  UseServer(server);
  AddJob("Individual", {{"bEmailDoIndividualEmails", "1"}, {"sEmailText", "x"}});
  AddJob("AllAtOnce", {{"sEmailText", "x"}, {"sEmailRecip1", "skipped@example.com"}});
  EXPECT_EQ(Run("Individual"), JobOutcome::kFailed);
  EXPECT_EQ(Run("AllAtOnce"), JobOutcome::kFailed) << "the list ends at the empty entry 0";
  EXPECT_EQ(server.connection_count(), 0);
}

struct BodyCase {
  std::string what;
  Values values;
  // The text part as the server decoded it, CR and LF escaped.
  std::string text;
};

// GoogleTest finds this overload by the argument's type, so it has to live in the same namespace
// as the struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.what; }

class EmailBodyTest : public EmailJobTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(EmailBodyTest, TextPartHoldsTheLines) {
  SmtpTestServer server;
  UseServer(server);
  Values values = GetParam().values;
  for (auto& [name, value] : values) {
    // The cases are created before any fixture exists, so they write HOME where the home directory
    // belongs. Dropping four characters keeps the slash: "HOME/lines.txt" becomes the home path
    // followed by "/lines.txt".
    if (value.rfind("HOME/", 0) == 0) value = fixture_.home() + value.substr(4);
  }
  // Mixes CR LF, a bare LF and a last line with no ending; the expected text shows all three
  // arriving as ordinary CR LF lines.
  WriteWholeFile(fixture_.home() + "/lines.txt", "one\r\ntwo\nthree");
  WriteWholeFile(fixture_.home() + "/empty.txt", "");
  // Without a recipient the send would fail and there would be no body to look at.
  values.emplace_back("sEmailRecip0", "a@example.com");
  AddJob("Body", values);
  EXPECT_EQ(Run("Body"), JobOutcome::kSucceeded);
  std::string text = GetParam().text;
  for (size_t at = text.find("HOME/"); at != std::string::npos; at = text.find("HOME/")) {
    text.replace(at, 4, fixture_.home());
  }
  // The newlines on both sides pin the whole text field, so a missing or an additional body line
  // fails the match too.
  EXPECT_THAT(server.Message(1), HasSubstr("\ntext 0 " + text + "\n"));
}

// An empty numbered line still counts as a line, while a missing one ends the list, and sEmailText
// is read only when no numbered line was found. Before a message file the job adds one entry that
// is itself two CR LF pairs; with its own line ending that makes three pairs after the one that
// ends "Hello".
INSTANTIATE_TEST_SUITE_P(
    Cases, EmailBodyTest,
    ::testing::Values(
        BodyCase{
            "single text when line 0 is missing", {{"sEmailText", "Only line"}}, "Only line\\r\\n"},
        BodyCase{"three lines with an empty middle one",
                 {{"sEmailText0", "first"},
                  {"sEmailText1", ""},
                  {"sEmailText2", "third"},
                  {"sEmailText", "unused"}},
                 "first\\r\\n\\r\\nthird\\r\\n"},
        BodyCase{"three backslashes mean missing",
                 {{"sEmailText0", "a"}, {"sEmailText1", "\\\\\\"}, {"sEmailText2", "c"}},
                 "a\\r\\n"},
        BodyCase{"lines are cut to 255 characters",
                 {{"sEmailText0", std::string(300, 'x')}},
                 std::string(255, 'x') + "\\r\\n"},
        BodyCase{"message file lines after an empty pair",
                 {{"sEmailText0", "Hello"}, {"sEmailShowFile", "HOME/lines.txt"}},
                 "Hello\\r\\n\\r\\n\\r\\n\\r\\none\\r\\ntwo\\r\\nthree\\r\\n"},
        BodyCase{"an empty message file adds nothing",
                 {{"sEmailText0", "Hello"}, {"sEmailShowFile", "HOME/empty.txt"}},
                 "Hello\\r\\n"},
        BodyCase{"a missing message file adds its line",
                 {{"sEmailText0", "Hello"}, {"sEmailShowFile", "HOME/none.txt"}},
                 "Hello\\r\\nMessage File: HOME/none.txt not found on Vantorix host, contact "
                 "email originator\\r\\n"}),
    NameFromWhat());

TEST_F(EmailJobTest, AttachmentsAreEncodedByType) {
  SmtpTestServer server;
  UseServer(server);
  std::string bytes;
  // Each byte value occurs once, NUL, CR and LF among them, so a byte lost or changed on the way
  // shows up in the hex comparison.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  AddJob("Files", {{"sEmailRecip0", "a@example.com"},
                   {"sEmailText0", "see files"},
                   {"sEmailFile0", HomeFile("data.bin", bytes)},
                   {"sEmailFile1", HomeFile("notes.txt", "caf\xc3\xa9 = 1\r\nend\r\n")}});
  EXPECT_EQ(Run("Files"), JobOutcome::kSucceeded);
  std::string mail = server.Message(1);
  EXPECT_THAT(mail, HasSubstr("header Content-Type: multipart/mixed;"));
  EXPECT_THAT(mail, HasSubstr("part 1 application/octet-stream - base64 data.bin\n"));
  std::string hex;
  for (int i = 0; i < 256; ++i) {
    static const char kDigits[] = "0123456789abcdef";
    // High four bits first, then the low four: byte 0xa9 gives "a9".
    hex += kDigits[i >> 4];
    hex += kDigits[i & 15];
  }
  EXPECT_THAT(mail, HasSubstr("data 1 " + hex + "\n"));
  EXPECT_THAT(mail, HasSubstr("part 2 text/plain - quoted-printable notes.txt\n"));
  // This is the text file byte for byte, with c3a9 for the accented letter, 3d for the equals sign
  // and 0d0a for each line end, so the quoted-printable form decodes without loss.
  EXPECT_THAT(mail, HasSubstr("data 2 636166c3a9203d20310d0a656e640d0a\n"));
  EXPECT_THAT(JobLog(), HasSubstr("recipients: 1 attached files: 2 successful"));
}

// One unreadable file drops all attachments: data.bin could be read, yet the note in the body
// speaks of two files and no attachment part follows. The job still counts as successful.
TEST_F(EmailJobTest, AnUnreadableAttachmentSendsTheMessageWithoutAny) {
  SmtpTestServer server;
  UseServer(server);
  AddJob("Files", {{"sEmailRecip0", "a@example.com"},
                   {"sEmailText0", "see files"},
                   {"sEmailFile0", HomeFile("data.bin", "x")},
                   {"sEmailFile1", fixture_.home() + "/gone.bin"}});
  EXPECT_EQ(Run("Files"), JobOutcome::kSucceeded);
  std::string mail = server.Message(1);
  EXPECT_THAT(mail, HasSubstr("text 0 see files\\r\\n\\r\\n**2 file(s) were attached to this\\r\\n"
                              "**message.  They could not be sent due to error during "
                              "encoding\\r\\n\n"));
  EXPECT_THAT(mail, Not(HasSubstr("part 1")));
}

// Both flags are set here. RunEmailJob tests bEmailSMTP first, so the custom mailer is considered
// only when that flag is off.
TEST_F(EmailJobTest, SmtpWinsOverTheCustomMailer) {
  SmtpTestServer server;
  UseServer(server);
  std::string record = fixture_.home() + "/argv";
  fixture_.Set("Email", {{"sCustomEmailPath", Recorder(record)}});
  AddJob("Both", {{"bEmailSMTP", "1"}, {"bEmailCustom", "1"}, {"sEmailRecip0", "a@example.com"}});
  EXPECT_EQ(Run("Both"), JobOutcome::kSucceeded);
  EXPECT_EQ(server.message_count(), 1);
  EXPECT_FALSE(std::filesystem::exists(record));
}

// The fixed parameters are split like a command line, with quotes holding "fixed two" together,
// and come before the job's own fields. The second recipient does not appear, since this route
// reads entry 0 only.
TEST_F(EmailJobTest, CustomMailerGetsEachFieldAsOneArgument) {
  std::string record = fixture_.home() + "/argv";
  fixture_.Set("Email",
               {{"sCustomEmailPath", Recorder(record)}, {"sCustomEmailParam", "-x 'fixed two'"}});
  WriteWholeFile(fixture_.home() + "/more.txt", "more");
  AddJob("Custom", {{"bEmailSMTP", "0"},
                    {"bEmailCustom", "1"},
                    {"sEmailSubject", "Monthly report"},
                    {"sEmailRecip0", "ops@example.com"},
                    {"sEmailRecip1", "other@example.com"},
                    {"sEmailText0", "it's"},
                    {"sEmailText1", " \"done\""},
                    {"sEmailShowFile", fixture_.home() + "/more.txt"}});
  EXPECT_EQ(Run("Custom"), JobOutcome::kSucceeded);
  // The script may still be writing when the run returns, so the test waits for the finished
  // record.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(record); }, 10'000));
  // Numbered lines are joined with nothing between them, giving it's "done". Then come CR LF as
  // separator and the file's line with its own CR LF; the last LF is from the script's echo.
  EXPECT_EQ(ReadWholeFile(record),
            "-x\nfixed two\nops@example.com\nMonthly report\nit's \"done\"\r\nmore\r\n\n");
  EXPECT_THAT(JobLog(), HasSubstr("(Custom) Email job  successful\r\n"));
}

TEST_F(EmailJobTest, LocalMailSystemStandsInForMapi) {
  std::string record = fixture_.home() + "/sendmail";
  // The variable belongs to the whole process and would leak into later tests, so it is removed
  // after the run. The check in between is an EXPECT, which lets the test go on to that removal
  // even when it fails.
  setenv("VX_SENDMAIL", Recorder(record).c_str(), 1);
  AddJob("Local", {{"bEmailSMTP", "0"},
                   {"sEmailSubject", "Status"},
                   {"sEmailRecip0", "[ops@example.com]"},
                   {"sEmailText0", std::string(200, 'a')},
                   {"sEmailText1", std::string(100, 'b')}});
  EXPECT_EQ(Run("Local"), JobOutcome::kSucceeded);
  unsetenv("VX_SENDMAIL");
  std::string message = ReadWholeFile(record);
  EXPECT_THAT(message, HasSubstr("-t\n-oi\n"));
  // The square brackets around the stored recipient are stripped before the address is parsed.
  EXPECT_THAT(message, HasSubstr("To: <ops@example.com>\r\n"));
  EXPECT_THAT(message, HasSubstr("Subject: Status\r\n"));
  // The two lines join to 300 characters; the limit keeps all 200 of the first and 55 of the
  // second.
  EXPECT_THAT(message,
              HasSubstr("\r\n\r\n" + std::string(200, 'a') + std::string(55, 'b') + "\r\n"))
      << "the text is cut at 255 characters";
  EXPECT_THAT(JobLog(), HasSubstr("(Local) Debug:  email: MAPI - recipients: 1 attached files: 0 "
                                  "successful\r\n"));
}

TEST_F(EmailJobTest, LocalMailFailuresAreHandled) {
  std::string record = fixture_.home() + "/sendmail";
  setenv("VX_SENDMAIL", Recorder(record).c_str(), 1);
  AddJob("Missing", {{"bEmailSMTP", "0"},
                     {"sEmailRecip0", "ops@example.com"},
                     {"sEmailFile0", fixture_.home() + "/gone.bin"}});
  EXPECT_EQ(Run("Missing"), JobOutcome::kFailed);
  EXPECT_FALSE(std::filesystem::exists(record)) << "a missing attachment (11) sends nothing";
  // A missing attachment sets a result code but no error text, so the job still reaches its MAPI
  // debug line and reports "failed" there.
  EXPECT_THAT(JobLog(), HasSubstr("(Missing) Debug:  email: MAPI - recipients: 1 attached files: "
                                  "1 failed\r\n"));

  // No file exists at this path, so the mail program cannot start. That sets an error text, which
  // is logged in place of the MAPI result line.
  setenv("VX_SENDMAIL", (fixture_.home() + "/no-sendmail").c_str(), 1);
  AddJob("NoMail", {{"bEmailSMTP", "0"}, {"sEmailRecip0", "ops@example.com"}});
  EXPECT_EQ(Run("NoMail"), JobOutcome::kFailed);
  unsetenv("VX_SENDMAIL");
  EXPECT_THAT(JobLog(), HasSubstr("(NoMail) MAPI services are not available on this system\r\n"));
}

// The line member is only the middle of the expected log entry; the test adds the job name in
// front and ": refused, nothing sent" behind.
struct RefusedValueCase {
  const char* what;
  Values values;
  const char* line;
};

void PrintTo(const RefusedValueCase& c, std::ostream* os) { *os << c.what; }

class EmailRefusedValueTest : public EmailJobTest,
                              public ::testing::WithParamInterface<RefusedValueCase> {};

// All three ways out are set up for each case, with a separate record file for each script, so a
// message that leaves by a route other than the chosen one is noticed as well.
TEST_P(EmailRefusedValueTest, IsRefusedWithALineAndNothingIsSent) {
  const RefusedValueCase& c = GetParam();
  SmtpTestServer server;
  UseServer(server);
  std::string custom = fixture_.home() + "/custom";
  std::string sendmail = fixture_.home() + "/sendmail";
  fixture_.Set("Email", {{"sCustomEmailPath", Recorder(custom)}});
  setenv("VX_SENDMAIL", Recorder(sendmail).c_str(), 1);
  AddJob("Bad", c.values);
  EXPECT_EQ(Run("Bad"), JobOutcome::kFailed);
  unsetenv("VX_SENDMAIL");
  EXPECT_THAT(JobLog(), HasSubstr(std::string("(Bad) Job  Email: ") + c.line +
                                  ": refused, nothing sent\r\n"));
  EXPECT_EQ(server.message_count(), 0);
  EXPECT_FALSE(std::filesystem::exists(sendmail));
  EXPECT_FALSE(std::filesystem::exists(custom));
}

// The first four cases stop in Sendable, before a route is chosen. Line breaks are checked ahead
// of address form, which is why sEmailCC0 gets the line-break message. The last subject passes
// that check and is stopped only by the custom mailer's own test for a leading "-".
INSTANTIATE_TEST_SUITE_P(
    Cases, EmailRefusedValueTest,
    ::testing::Values(
        RefusedValueCase{"a local mail recipient that would add a second one",
                         {{"bEmailSMTP", "0"}, {"sEmailRecip0", "ok@x>, <evil2@x"}},
                         "sEmailRecip0 is not one mail address"},
        RefusedValueCase{
            "an SMTP subject with a header after a line break",
            {{"sEmailSubject", "Hi\r\nBcc: evil@example.com"}, {"sEmailRecip0", "ok@example.com"}},
            "sEmailSubject holds a line break or NUL character"},
        RefusedValueCase{"an SMTP copy recipient with a command after a line break",
                         {{"sEmailRecip0", "ok@example.com"},
                          {"sEmailCC0", "a@example.com\r\nRCPT TO:<evil@example.com>"}},
                         "sEmailCC0 holds a line break or NUL character"},
        RefusedValueCase{
            "a custom mailer recipient that is an option",
            {{"bEmailSMTP", "0"}, {"bEmailCustom", "1"}, {"sEmailRecip0", "-oQ/tmp/q"}},
            "sEmailRecip0 is not one mail address"},
        RefusedValueCase{"a custom mailer subject that is an option",
                         {{"bEmailSMTP", "0"},
                          {"bEmailCustom", "1"},
                          {"sEmailRecip0", "ok@example.com"},
                          {"sEmailSubject", "-oQ/tmp/q"}},
                         "sEmailSubject begins with \"-\", which the mail program would take "
                         "for an option"}),
    NameFromWhat());

// One run through the job loop: while the send waits on a silent server, the
// pump runs nested passes of the tick, which start no other job.
TEST(EmailJobLoopTest, NestedPassesRunWhileTheSendWaits) {
  StoreFixture fixture;
  // One second before the Mail job is due, so that the first advance brings it up.
  FakeClock clock(At(2002, 4, 15, 10, 29, 59));
  FakeProcessLauncher launcher;
  SmtpTestServer server("silent");
  fixture.Set("NT Service", {{"bNewJobsToRead", "0"}});
  fixture.Set("Email",
              {{"sSMTPServer", "127.0.0.1"}, {"iSMTPPort", std::to_string(server.port())}});
  fixture.AddJob(
      "Mail",
      {{"iHour", "10"}, {"iMin", "30"}, {"iJobType", "6"}, {"sEmailRecip0", "a@example.com"}});
  fixture.AddJob("Other", {{"iHour", "10"}, {"iMin", "30"}, {"iSec", "2"}, {"sProgram", "/bin/o"}});
  TMainform service(fixture.home(), &clock, &fixture.hives(), &launcher);
  service.Start();
  service.context().mail.service_port = [](const std::string&) { return std::nullopt; };
  service.context().mail.smtp_timeout_seconds = 1;
  int nested = 0;
  // Stands in for the service's own pump during the send. Each call moves the clock on one second
  // and ticks again, taking it from 10:30:00 to 10:30:03 and so past Other's start at 10:30:02.
  // The limit of three bounds the nesting and gives the test an exact number to check.
  service.context().pump = [&] {
    if (nested == 3) return;
    ++nested;
    clock.AdvanceSeconds(1);
    service.Tick();
  };
  clock.AdvanceSeconds(1);
  service.Tick();
  EXPECT_EQ(nested, 3);
  EXPECT_TRUE(launcher.starts().empty()) << "Other's second passed inside the send";
  std::string log = ReadWholeFile(fixture.home() + "/log/vxrun.log");
  EXPECT_THAT(log, HasSubstr("(Mail) Job . process failed\r\n"));
  // The failed send has to give its running slot back, even with ticks nested inside it.
  EXPECT_EQ(service.context().running_count, 0);
}

}  // namespace
}  // namespace vx
