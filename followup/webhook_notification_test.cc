/*
 * Tests webhook notifications from the job loop to a local HTTP server. The service runs on a fake
 * clock that the tests advance second by second, with a fake launcher that starts and ends the
 * programs, while the sender works in real time on its own thread. A test therefore stores its
 * settings and jobs, starts the service, ticks up to the job's due second, ends the program, ticks
 * again so the end is noticed, and waits for the sender before it reads the logs.
 */
#include "followup/webhook_notification.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/host_name.h"
#include "service/mainform.h"
#include "store/password_scramble.h"
#include "testing/fake_clock.h"
#include "testing/fake_process_launcher.h"
#include "testing/http_test_server.h"
#include "testing/self_signed_certificate.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The log tests search for pieces of this path. If it changes, those pieces must change too, or
// the checks that they are absent would pass without testing anything.
constexpr char kSecret[] = "/services/T000/B000/Secret-Token-42";

// A stored password's form cannot hold a NUL byte (a text value ends there, and
// `vxctl store scramble` refuses such a form); the URLs of about one port in seven
// scramble to one, so a test takes a server whose URL does not.
std::unique_ptr<HttpTestServer> ServerWithStorableUrl(
    const std::string& path, const std::vector<std::string>& options = {}) {
  // Repeats until a server's scrambled URL has no NUL. A rejected server is destroyed at the end
  // of its round.
  for (;;) {
    auto server = std::make_unique<HttpTestServer>(options);
    if (ScrambleForStore(server->Url(path), ScrambleKey{}).find('\0') == std::string::npos) {
      return server;
    }
  }
}

// Webhook notifications as the job loop sends them, on the fake clock, to a
// real HTTP server on 127.0.0.1; the sends run on the sender's own thread.
class WebhookNotificationTest : public ::testing::Test {
 protected:
  // Two seconds before 10:30:00, so Run(2) reaches the second at which AddProgram's jobs are due
  // by default.
  WebhookNotificationTest() : clock_(At(2002, 4, 15, 10, 29, 58)) {
    fixture_.Set("NT Service", {{"bNewJobsToRead", "0"}});
    fixture_.Set("Config", {{"bLogDebugInfo", "1"}, {"bSaveDebug", "1"}, {"bLogEmails", "1"}});
    // Retries wait in real time, not on the fake clock, so a short delay keeps the tests quick.
    fixture_.Set("Email", {{"iWebhookRetryDelayMs", "10"}});
  }
  ~WebhookNotificationTest() override {
    // The service is null in a test that never calls Start, such as the one that drives the sender
    // directly.
    if (service_ != nullptr) service_->Stop();
  }
  // The global URL, stored as a password is.
  void UseUrl(const std::string& url) {
    fixture_.Set("Email", {{"sWebhookUrl", ScrambleForStore(url, ScrambleKey{})}});
  }
  void Start() {
    std::string error;
    ASSERT_TRUE(runs_.Open(&error)) << error;
    service_ = std::make_unique<TMainform>(fixture_.home(), &clock_, &fixture_.hives(), &launcher_);
    service_->set_run_recorder(&runs_);
    service_->Start();
  }
  // Ticks once for every second instead of jumping ahead, so no job's due second is skipped.
  void Run(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock_.AdvanceSeconds(1);
      service_->Tick();
    }
  }
  // A program job due at 10:30:00 (or `second` later) whose exit code must be 0, reporting its end
  // by webhook.
  void AddProgram(const std::string& name, const std::string& second = "0") {
    fixture_.AddJob(name, {{"iHour", "10"},
                           {"iMin", "30"},
                           {"iSec", second},
                           {"sProgram", "/bin/p"},
                           {"bUseErrLevel", "1"},
                           {"iErrLevValue", "0"},
                           {"bNotifyCode", "1"},
                           {"iNotifyType", "3"},
                           {"bNotifyEnds", "1"},
                           {"bNotifyEndf", "1"}});
  }
  // Lets the sender finish, then lets a pass write its lines.
  void AwaitSender() {
    // The limit is 30 seconds of real time. The pass after it also moves the fake clock on by one
    // second, which tests with later due times must count.
    ASSERT_TRUE(WaitUntil([&] { return webhooks().pending() == 0; }, 30'000));
    Run(1);
  }
  WebhookSender& webhooks() { return service_->context().webhooks; }
  std::string Logs() {
    return ReadWholeFile(fixture_.home() + "/log/vxrun.log") +
           ReadWholeFile(fixture_.home() + "/log/vxdebug.log");
  }

  StoreFixture fixture_;
  FakeClock clock_;
  FakeProcessLauncher launcher_;
  RunRecorder runs_{fixture_.home()};
  // Declared last so that it is destroyed first: the service holds pointers to the clock,
  // launcher, hives and recorder above.
  std::unique_ptr<TMainform> service_;
};

TEST_F(WebhookNotificationTest, BodyCarriesTheRunAndTheOutputsLastLines) {
  auto server = ServerWithStorableUrl(kSecret);
  UseUrl(server->Url(kSecret));
  fixture_.Set("Email", {{"iWebhookOutputLines", "2"}});
  AddProgram("Backup");
  Start();
  ProcessHandle handle = launcher_.ExpectStart();
  Run(2);
  ASSERT_EQ(launcher_.starts().size(), 1u);
  // Written while the program still counts as running, so the text is there when its end is
  // handled. With two output lines configured, "copying" is dropped, and the byte 0xff, which is
  // not valid UTF-8, arrives as U+FFFD.
  WriteWholeFile(launcher_.starts()[0].output_file, "copying\nbad byte \xff\ndisk full\n");
  launcher_.Exit(handle, 3);
  Run(1);

  std::string sent = server->Body(1);
  // Reached only when no body arrived. The wait lets the sender's lines get into the logs that the
  // failure message prints.
  if (sent.empty()) AwaitSender();
  ASSERT_FALSE(sent.empty()) << Logs();
  nlohmann::json body = nlohmann::json::parse(sent);
  EXPECT_EQ(body["job"], "Backup");
  EXPECT_EQ(body["phase"], "end");
  EXPECT_EQ(body["success"], false);
  EXPECT_EQ(body["result"], "failed");
  EXPECT_EQ(body["exit_code"], 3);
  EXPECT_EQ(body["run_id"], 1);
  EXPECT_EQ(body["host"], HostName());
  // The clock started at 10:29:58. Two ticks start the job and a third notices its end, at
  // 10:30:01.
  EXPECT_EQ(body["time"], "2002-04-15T10:30:01");
  EXPECT_EQ(body["message"], "errorlevel test: 3");
  EXPECT_THAT(body["output"], ElementsAre("bad byte \xef\xbf\xbd", "disk full"));
  EXPECT_EQ(body["text"],
            "Job Backup end: failed, exit code 3, run 1 on " + HostName() + ": errorlevel test: 3");
  AwaitSender();
  EXPECT_EQ(server->request_count(), 1);
  EXPECT_THAT(Logs(), HasSubstr("Job  Webhook Notification:  successful"));
}

// Uses a WebhookSender alone, without the service, to check which answers lead to another try.
TEST_F(WebhookNotificationTest, TriesUntilAnAnswerIsFinal) {
  struct Case {
    const char* what;
    const char* answers;
    const char* retries;
    int tries;
    const char* outcome;
  };
  // `retries` counts the tries after the first, so "2" allows three requests in all. The 404 row
  // stops after one request with retries left, while 429 is tried again.
  const Case cases[] = {
      {"two server errors, then success", "500,500,200", "2", 3, "successful"},
      {"server errors beyond the retries", "500", "1", 2, "failed"},
      {"a refusal is final", "404", "2", 1, "failed"},
      {"too many requests is tried again", "429,200", "2", 2, "successful"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpTestServer server({"--answers", c.answers});
    WebhookSender sender;
    ASSERT_TRUE(sender.Queue(WebhookPost{.job = "J",
                                         .url = server.Url(kSecret),
                                         .body = "{}",
                                         .http = {},
                                         .retries = std::stoi(c.retries),
                                         .retry_delay_ms = 10}));
    ASSERT_TRUE(WaitUntil([&] { return sender.pending() == 0; }, 30'000));
    EXPECT_EQ(server.request_count(), c.tries);
    std::vector<WebhookReport> reports = sender.TakeReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().line, std::string("Job  Webhook Notification:  ") + c.outcome);
  }
}

TEST_F(WebhookNotificationTest, SilentServerTimesOutWhileOtherJobsKeepTheirSeconds) {
  auto server = ServerWithStorableUrl(kSecret, {"--silent"});
  UseUrl(server->Url(kSecret));
  fixture_.Set("Email", {{"iWebhookTimeout", "3"}, {"iWebhookRetries", "0"}});
  AddProgram("Quiet");
  fixture_.AddJob("Next", {{"iHour", "10"}, {"iMin", "30"}, {"iSec", "3"}, {"sProgram", "/bin/n"}});
  Start();
  ProcessHandle quiet = launcher_.ExpectStart();
  Run(2);
  launcher_.Exit(quiet, 0);
  launcher_.ExpectStart();
  // 10:30:01 ends Quiet and queues its notification; Next starts on its second, 10:30:03.
  Run(3);
  ASSERT_FALSE(server->Body(1).empty());
  EXPECT_EQ(launcher_.starts().size(), 2u);
  // The three fake seconds pass at once, but the three-second timeout runs in real time, so the
  // post is still pending.
  EXPECT_EQ(webhooks().pending(), 1u) << "the POST is still waiting for its answer";
  AwaitSender();
  std::string logs = Logs();
  // Zero retries still leaves one try, hence "1 of 1".
  EXPECT_THAT(
      logs, HasSubstr("Debug:  webhook: " + server->Url("/***") + " try 1 of 1 failed: timed out"));
  EXPECT_THAT(logs, HasSubstr("Job  Webhook Notification:  failed"));
  EXPECT_THAT(logs, Not(HasSubstr("Secret-Token")));
}

TEST_F(WebhookNotificationTest, SelfSignedCertificateIsRefusedUnlessTheSettingAllowsIt) {
  TempDir certificate_dir;
  SelfSignedCertificate certificate = MakeSelfSignedCertificate(certificate_dir.path());
  auto server =
      ServerWithStorableUrl(kSecret, {"--tls", certificate.certificate_path, certificate.key_path});
  UseUrl(server->Url(kSecret));
  fixture_.Set("Email", {{"iWebhookRetries", "0"}});
  AddProgram("Checked");
  AddProgram("Unchecked", "5");
  Start();
  ProcessHandle checked = launcher_.ExpectStart();
  Run(2);
  launcher_.Exit(checked, 0);
  // Announced before the second job is due. The clock reads 10:30:02 after AwaitSender, and Run(3)
  // below brings it to 10:30:05, the start of "Unchecked".
  ProcessHandle unchecked = launcher_.ExpectStart();
  Run(1);
  AwaitSender();
  EXPECT_EQ(server->request_count(), 0) << "checked by default: refused before a request";
  EXPECT_THAT(Logs(), HasSubstr("(Checked) Job  Webhook Notification:  failed"));

  // Changed while the service runs. It takes effect because QueueWebhook reads the setting anew
  // for each notification.
  fixture_.Set("Email", {{"bWebhookCheckCertificate", "0"}});
  Run(3);
  launcher_.Exit(unchecked, 0);
  Run(1);
  AwaitSender();
  EXPECT_EQ(server->request_count(), 1);
  EXPECT_THAT(Logs(), HasSubstr("(Unchecked) Job  Webhook Notification:  successful"));
}

// Gives the job and the Email section different servers, so the request counts show which URL was
// used.
TEST_F(WebhookNotificationTest, JobUrlWinsAndTheSecretStaysOutOfTheLogs) {
  auto global = ServerWithStorableUrl("/global");
  auto own = ServerWithStorableUrl(kSecret);
  UseUrl(global->Url("/global"));
  AddProgram("Own");
  // The job's URL must be scrambled like the global one, since both are read as stored passwords.
  fixture_.Set("TimedJobs\\Own",
               {{"sWebhookUrl", ScrambleForStore(own->Url(kSecret), ScrambleKey{})}});
  Start();
  ProcessHandle handle = launcher_.ExpectStart();
  Run(2);
  launcher_.Exit(handle, 0);
  Run(1);
  AwaitSender();
  EXPECT_EQ(own->request_count(), 1);
  EXPECT_EQ(global->request_count(), 0);
  std::string logs = Logs();
  // The masked form keeps the server's address and replaces the path, the part that carries the
  // secret.
  EXPECT_THAT(logs, HasSubstr("Debug:  webhook: " + own->Url("/***") + " - queued"));
  EXPECT_THAT(logs, Not(HasSubstr("Secret-Token")));
  EXPECT_THAT(logs, Not(HasSubstr("services/T000")));
}

}  // namespace
}  // namespace vx
