/*
 * Sends one fixed message through SmtpSend to a local test server and checks the result, the error
 * text and what the server recorded. UseServer puts the server's port into the fallback setting,
 * which counts because the constructor makes the services lookup find nothing. Tests of the other
 * port sources replace that lookup or set the connect port. The settings are read again at each
 * send, so a test can change them between two calls of Send.
 */
#include "jobs/system/smtp_send.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/posix_process_launcher.h"
#include "platform/system_env.h"
#include "store/password_scramble.h"
#include "testing/child_process.h"
#include "testing/fake_clock.h"
#include "testing/fake_process_launcher.h"
#include "testing/self_signed_certificate.h"
#include "testing/smtp_test_server.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

// The SMTP send against servers that misbehave; each wait is cut to one second.
class SmtpSendTest : public ::testing::Test {
 protected:
  SmtpSendTest()
      : clock_(At(2002, 4, 15, 10, 30, 0)),
        env_{fixture_.source(), clock_, system_, options_, [this] { ++pumps_; }} {
    options_.service_port = [](const std::string&) { return std::nullopt; };
    options_.smtp_timeout_seconds = 1;
  }
  void UseServer(int port) {
    fixture_.Set("Email", {{"sSMTPServer", "127.0.0.1"},
                           {"iSMTPPort", std::to_string(port)},
                           {"sSMTPUserAddress", "vantorix@example.com"}});
  }
  // last_error_ is not cleared first, so after a success it still holds the text of an earlier
  // failure.
  bool Send() {
    MailInputs inputs;
    inputs.subject = "Test";
    inputs.body_lines = {"line"};
    inputs.recipients = {"a@example.com"};
    return SmtpSend(env_, inputs, &last_error_);
  }

  StoreFixture fixture_;
  FakeClock clock_;
  FakeProcessLauncher launcher_;
  SystemEnv system_{&launcher_};
  MailOptions options_;
  // Built from the clock, system and options above, so it has to stay declared after them: members
  // are initialised in the order of their declaration.
  MailEnvironment env_;
  std::string last_error_;
  int pumps_ = 0;
};

TEST_F(SmtpSendTest, RefusedRecipientGivesTheServersText) {
  SmtpTestServer server("refuse-rcpt");
  UseServer(server.port());
  EXPECT_FALSE(Send());
  // An exact match, leading space included, so a change in how the text is cut from the server's
  // reply shows here.
  EXPECT_EQ(last_error_, " 5.1.1 No such user here");
}

TEST_F(SmtpSendTest, SilentServerTimesOutWhileThePumpRuns) {
  SmtpTestServer server("silent");
  UseServer(server.port());
  EXPECT_FALSE(Send());
  EXPECT_EQ(last_error_, "smtp timed out");
  // More than one call shows that the pump runs repeatedly during the one-second wait, not just
  // once around it.
  EXPECT_GT(pumps_, 1) << "the tick goes on while the send waits";
}

TEST_F(SmtpSendTest, ConnectionClosedAfterTheDataFails) {
  SmtpTestServer server("close-after-data");
  UseServer(server.port());
  EXPECT_FALSE(Send());
  EXPECT_FALSE(last_error_.empty());
  // The wording is left open. It must be neither empty nor the timeout text, because the server
  // did close the connection.
  EXPECT_NE(last_error_, "smtp timed out");
}

TEST_F(SmtpSendTest, NobodyListeningGivesTheSocketError) {
  // Relies on nothing listening on port 1 of the loopback address, where the connection is refused
  // at once.
  UseServer(1);
  EXPECT_FALSE(Send());
  EXPECT_EQ(last_error_, "Connection refused");
}

TEST_F(SmtpSendTest, ServicesDatabaseWinsOverTheFallbackPort) {
  SmtpTestServer server;
  // The fallback leads nowhere, so a successful send must have used the port from the lookup.
  UseServer(1);
  int port = server.port();
  options_.service_port = [port](const std::string& service) {
    return service == "smtp" ? std::optional<int>(port) : std::nullopt;
  };
  EXPECT_TRUE(Send());
  EXPECT_THAT(server.Message(1), HasSubstr("rcpt: a@example.com\n"));
}

TEST_F(SmtpSendTest, AuthenticatesWithTheUnscrambledPassword) {
  SmtpTestServer server("save", {"--auth", "mailer:s3cret-pw"});
  UseServer(server.port());
  fixture_.Set("Email", {{"sSMTPAuthUser", "mailer"},
                         {"sSMTPAuthPassword", ScrambleForStore("s3cret-pw", ScrambleKey{})}});
  EXPECT_TRUE(Send()) << last_error_;
  // The second send shows that the server does check the password, and that the error text does
  // not repeat it.
  fixture_.Set("Email", {{"sSMTPAuthPassword", ScrambleForStore("wrong", ScrambleKey{})}});
  EXPECT_FALSE(Send());
  EXPECT_THAT(last_error_, HasSubstr("Authentication credentials invalid"));
  EXPECT_THAT(last_error_, ::testing::Not(HasSubstr("wrong")));
}

TEST_F(SmtpSendTest, StartTlsChecksTheCertificateUnlessTurnedOff) {
  TempDir dir;
  SelfSignedCertificate made = MakeSelfSignedCertificate(dir.path());
  SmtpTestServer server("save", {"--starttls", made.certificate_path, made.key_path});
  UseServer(server.port());
  fixture_.Set("Email", {{"iSMTPSecurity", "1"}});
  EXPECT_FALSE(Send()) << "a self-signed certificate is not trusted";
  // The send stopped before a message was handed over.
  EXPECT_EQ(server.message_count(), 0);
  // Turns off the certificate check alone; the STARTTLS setting stays at 1.
  fixture_.Set("Email", {{"bSMTPCheckCertificate", "0"}});
  EXPECT_TRUE(Send()) << last_error_;
  EXPECT_EQ(server.message_count(), 1);
}

// The services database here names 25 for "smtp" and 465 for "submissions";
// iSMTPConnectPort reaches a STARTTLS submission server on a port of its own.
TEST_F(SmtpSendTest, SmtpPortSettingWinsOverTheServicesDatabase) {
  // Brings back the default lookup that the constructor replaced. With the fallback on port 1, the
  // connect port is the one setting that leads to this server.
  options_.service_port = MailOptions{}.service_port;
  ASSERT_TRUE(options_.service_port("smtp").has_value()) << "netbase is installed";
  TempDir dir;
  SelfSignedCertificate made = MakeSelfSignedCertificate(dir.path());
  SmtpTestServer server("save", {"--starttls", made.certificate_path, made.key_path});
  UseServer(1);
  fixture_.Set("Email", {{"iSMTPSecurity", "1"},
                         {"bSMTPCheckCertificate", "0"},
                         {"iSMTPConnectPort", std::to_string(server.port())}});
  EXPECT_TRUE(Send()) << last_error_;
  EXPECT_EQ(server.message_count(), 1);
  // 0 leaves the choice to the services database, as without the setting:
  // port 25, not this server.
  int connections = server.connection_count();
  fixture_.Set("Email", {{"iSMTPConnectPort", "0"}});
  // The result is ignored, since it depends on whether this machine has a mail server on port 25.
  // What counts is that the test server sees no new connection.
  Send();
  EXPECT_EQ(server.message_count(), 1);
  EXPECT_EQ(server.connection_count(), connections);
}

TEST_F(SmtpSendTest, StartTlsRequiredFailsAgainstAServerWithoutIt) {
  SmtpTestServer server;
  UseServer(server.port());
  // The server was started without STARTTLS, so the send has to fail instead of going on
  // unencrypted.
  fixture_.Set("Email", {{"iSMTPSecurity", "1"}});
  EXPECT_FALSE(Send());
  EXPECT_EQ(server.message_count(), 0);
}

}  // namespace
}  // namespace vx
