// The console over real HTTP on 127.0.0.1: httplib's client against the
// server of `vxctl serve` (HttpServer), on a store of the test's own.

#include "console/console_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "console/metrics_text.h"
#include "console/password_file.h"
#include "logs/run_paths.h"
#include "platform/home_dir.h"
#include "platform/host_name.h"
#include "platform/process_identity.h"
#include "platform/replace_file.h"
#include "platform/run_history_database.h"
#include "platform/tick_timer.h"
#include "store/value_catalogue.h"
#include "testing/child_process.h"
#include "testing/fake_clock.h"
#include "testing/shared_store_home.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"
#include "testing/test_name.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The space matters for logins whose form body is written by hand: there the password travels as
// correct+horse and must decode to this text.
constexpr char kPassword[] = "correct horse";

// Runs a whole console in the test process and talks to it through a socket, so host, session and
// token checks are met as a browser would meet them. A test prepares the store through store_,
// calls LogIn when it needs a session, sends requests with Get or Post, then looks at both the
// answer and the store, since a refusal must also leave the store as it was.
class ConsoleServerTest : public ::testing::Test {
 protected:
  // The password must be in the home before a test logs in. The job Backup is the one that most
  // requests name; it gets no iHour or iMin, so those values read as <missing> until a request
  // writes them.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(SetConsolePassword(store_.home(), kPassword, &error)) << error;
    store_.AddJob("Backup", {{"iCustomTimeType", "5"}, {"sProgram", "/bin/true"}});
    // The change signal starts at 0, so a later 1 shows that a request raised it and a 0 shows
    // that a refused one did not.
    store_.Set("NT Service", {{"bNewJobsToRead", "0"}});
    // Port 0 lets the system choose a free port, so tests running side by side do not collide.
    // Start returns the port really taken, which Client then uses; a result of 0 or less is a
    // failure with its reason in error.
    port_ = server_.Start("127.0.0.1", 0, "", "", &error);
    ASSERT_GT(port_, 0) << error;
  }
  // The server is stopped here, while the fixture's members are still alive, because its handler
  // is console_ and both hold a pointer to clock_.
  void TearDown() override { server_.Stop(); }

  // Each call makes a new client with no cookie of its own. A request therefore carries just the
  // headers its test passes, and Client() used directly is a visitor without a session even after
  // LogIn.
  httplib::Client Client() { return httplib::Client("127.0.0.1", port_); }

  // Logs in; the session cookie and CSRF token go into every later request.
  void LogIn() {
    // A failed ASSERT in this helper leaves LogIn but not the calling test, which would go on with
    // the cookie_ and csrf_ it has. The first failure reported is then the one to look at.
    httplib::Result result = Client().Post("/login", httplib::Params{{"password", kPassword}});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 303);
    // The header holds the cookie and its attributes, as in "vxsession=abc; HttpOnly;
    // SameSite=Strict". A request sends back the pair alone, so the text is cut at the first
    // semicolon, which leaves "vxsession=abc".
    std::string cookie = result->get_header_value("Set-Cookie");
    cookie_ = cookie.substr(0, cookie.find(';'));
    // Get reads cookie_, so the token can be fetched only after the cookie is stored. The token
    // belongs to this session; a second LogIn replaces both.
    httplib::Result session = Get("/api/session");
    ASSERT_TRUE(session);
    csrf_ = nlohmann::json::parse(session->body)["csrf"];
  }
  // Before LogIn the cookie is empty and the request counts as one without a session. The result
  // may hold no response at all when the connection fails, which is why callers test it before
  // they read the status.
  httplib::Result Get(const std::string& path) {
    return Client().Get(path.c_str(), httplib::Headers{{"Cookie", cookie_}});
  }
  // With with_csrf false the header is left out altogether, which is a different case from a wrong
  // token; a test gets the latter by changing csrf_ first.
  httplib::Result Post(const std::string& path, const nlohmann::json& body, bool with_csrf = true) {
    httplib::Headers headers{{"Cookie", cookie_}};
    if (with_csrf) headers.emplace("X-CSRF-Token", csrf_);
    return Client().Post(path.c_str(), headers, body.dump(), "application/json");
  }

  // The order of these members is part of the set-up: the console takes the home of store_ and the
  // address of clock_, and the server takes the addresses of the console and the clock. Members
  // are destroyed in reverse, so the users go before what they point to.
  StoreFixture store_;
  // Time stands still at ten in the morning unless a test advances it. Session lifetimes, login
  // waits and the timeline's window are checked exactly and without sleeping.
  FakeClock clock_{At(2026, 12, 16, 10, 0, 0)};
  // The single host name is the address the client connects to, so ordinary requests pass the Host
  // check and a request that gives another name in its Host header is turned away.
  ConsoleServer console_{store_.home(), &clock_, false, {"127.0.0.1"}};
  HttpServer server_{&console_, &clock_};
  int port_ = 0;
  std::string cookie_;
  std::string csrf_;
};

struct GuardedPath {
  const char* what;
  const char* path;
  // A page sends the browser to the login; the API answers 401.
  bool page;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the struct as raw bytes.
void PrintTo(const GuardedPath& c, std::ostream* os) { *os << c.what; }

class ConsoleLoginRequiredTest : public ConsoleServerTest,
                                 public ::testing::WithParamInterface<GuardedPath> {};

// The client does not follow redirects unless told to, so the 303 and its Location are seen here
// rather than the login page behind them.
TEST_P(ConsoleLoginRequiredTest, WithoutASessionNothingIsShown) {
  httplib::Result result = Client().Get(GetParam().path);
  ASSERT_TRUE(result);
  if (GetParam().page) {
    EXPECT_EQ(result->status, 303);
    EXPECT_EQ(result->get_header_value("Location"), "/login");
  } else {
    EXPECT_EQ(result->status, 401);
  }
  // The refusal must not give away the job's name either, not even by repeating it from the query
  // of the request, as a redirect that quoted the address would.
  EXPECT_THAT(result->body, Not(HasSubstr("Backup")));
}

// The scripts count as pages here: they answer with the redirect to the login, while the paths
// under /api/ answer 401, which a script can tell apart from a result.
INSTANTIATE_TEST_SUITE_P(
    Paths, ConsoleLoginRequiredTest,
    ::testing::Values(GuardedPath{"the dashboard", "/", true},
                      GuardedPath{"a job page", "/job?name=Backup", true},
                      GuardedPath{"the log page", "/log", true},
                      GuardedPath{"the script", "/static/console.js", true},
                      GuardedPath{"the new-job form", "/new-job", true},
                      GuardedPath{"the job admin script", "/static/job-admin.js", true},
                      GuardedPath{"the job list", "/api/jobs", false},
                      GuardedPath{"one job", "/api/job?name=Backup", false},
                      GuardedPath{"the job log", "/api/log", false},
                      GuardedPath{"the export", "/api/export?kind=reg", false}),
    NameFromWhat());

TEST_F(ConsoleServerTest, TheLoginPageAndMetricsNeedNoSession) {
  httplib::Result login = Client().Get("/login");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200);
  EXPECT_THAT(login->body, HasSubstr("name=\"password\""));
  httplib::Result metrics = Client().Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->status, 200);
  EXPECT_THAT(metrics->body, HasSubstr("vantorix_job_held{job=\"Backup\"} 0"));
}

// The suspension flag is 1 in both cases and bServiceActive alone changes, so the difference in
// the answers comes from the service's state. The same session and server serve both rounds, so
// the console must read the store again for each request.
TEST_F(ConsoleServerTest, ASuspensionIsShownOnlyWhileTheServiceRuns) {
  LogIn();
  struct Case {
    const char* active;
    bool suspended;
  } cases[] = {{"1", true}, {"0", false}};
  for (const Case& c : cases) {
    // A killed service can leave the flag behind; a stopped one suspends nothing.
    store_.Set("NT Service", {{"bServiceActive", c.active}, {"bJobsSuspended", "1"}});
    httplib::Result jobs = Get("/api/jobs");
    ASSERT_TRUE(jobs);
    EXPECT_EQ(nlohmann::json::parse(jobs->body)["service"]["suspended"], c.suspended) << c.active;
    httplib::Result metrics = Client().Get("/metrics");
    ASSERT_TRUE(metrics);
    // The line end belongs to the expected text: without it a sample of 1 would also match a
    // longer number that begins with 1.
    EXPECT_THAT(metrics->body, HasSubstr(std::string("vantorix_jobs_suspended ") +
                                         (c.suspended ? "1" : "0") + "\n"))
        << c.active;
  }
}

// bServiceActive is 1 in both rounds, so that flag alone must not make the host active. The role
// turns on sServiceProcess: it becomes active when the identity recorded there is that of a living
// process, for which this test's own process serves.
TEST_F(ConsoleServerTest, AHomeOfItsOwnShowsThisMachineLeadingWhileItsServiceRuns) {
  LogIn();
  // The host name goes through the same escaping as a label value in the metrics text, so the
  // comparison holds on a machine whose name has characters that need it. The sample's value and
  // line end are added per case.
  std::string leader = "vantorix_leader{host=\"" + PrometheusLabelValue(HostName()) + "\"} ";
  struct Case {
    const char* process;
    const char* role;
    const char* sample;
  } cases[] = {{"", "stopped", "0\n"}, {"own", "active", "1\n"}};
  for (const Case& c : cases) {
    // The word own in the table is a marker, replaced here by the identity of the running test
    // process, which is not known before the test runs.
    std::string process = c.process[0] != '\0' ? OwnProcessIdentity() : "";
    store_.Set("NT Service", {{"bServiceActive", "1"}, {"sServiceProcess", process}});
    httplib::Result jobs = Get("/api/jobs");
    ASSERT_TRUE(jobs);
    nlohmann::json hosts = nlohmann::json::parse(jobs->body)["hosts"];
    ASSERT_EQ(hosts.size(), 1u) << jobs->body;
    EXPECT_EQ(hosts[0]["host"], HostName());
    EXPECT_EQ(hosts[0]["role"], c.role);
    EXPECT_EQ(hosts[0]["own"], true);
    httplib::Result metrics = Client().Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_THAT(metrics->body, HasSubstr(leader + c.sample)) << c.role;
  }
}

// The group has a leader on another host, this machine as standby and a member that has fallen
// silent. The silent one still has the role active, with the older epoch 1, so it shows whether an
// old claim to lead is kept apart from the present one.
TEST_F(ConsoleServerTest, AHomeOnASharedStoreShowsEveryMemberOfTheGroup) {
  PostgresServer* server = nullptr;
  VX_NEED_POSTGRES_SERVER(server);
  std::string error;
  SharedStoreHome shared;
  // The console is already serving when the home is put on the shared store, so the answers below
  // depend on it looking at the home when a request comes and not just at its start.
  ASSERT_TRUE(shared.Make(server, store_.home(), &error)) << error;
  ASSERT_TRUE(shared.Announce("Default",
                              {{.host = "beta", .pid = 20, .role = "active", .epoch = 2},
                               {.host = HostName(), .pid = 10, .role = "standby", .epoch = 2},
                               {.host = "gamma", .pid = 30, .role = "active", .epoch = 1}},
                              &error))
      << error;
  // Backdates gamma's last sign of life by a minute, so the test need not wait for a member to be
  // given up.
  ASSERT_TRUE(shared.Silence("gamma", "1 minute", &error)) << error;

  LogIn();
  httplib::Result jobs = Get("/api/jobs");
  ASSERT_TRUE(jobs);
  nlohmann::json answer = nlohmann::json::parse(jobs->body);
  // An empty error tells a group that was read from one that could not be; the number of hosts is
  // checked next.
  EXPECT_EQ(answer["hostsError"], "");
  nlohmann::json hosts = answer["hosts"];
  ASSERT_EQ(hosts.size(), 3u) << jobs->body;
  EXPECT_EQ(hosts[0]["host"], "beta");
  EXPECT_EQ(hosts[0]["role"], "active");
  EXPECT_EQ(hosts[0]["own"], false);
  EXPECT_EQ(hosts[1]["host"], HostName());
  EXPECT_EQ(hosts[1]["role"], "standby");
  EXPECT_EQ(hosts[1]["own"], true);
  EXPECT_EQ(hosts[1]["epoch"], 2);
  EXPECT_EQ(hosts[2]["host"], "gamma");
  EXPECT_EQ(hosts[2]["gone"], true);
  // A lower bound, because real time goes on between the call to Silence and the request: the age
  // is the minute set above plus whatever passed since.
  EXPECT_GE(hosts[2]["lastSeenMs"].get<int64_t>(), 60'000);

  httplib::Result metrics = Client().Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_THAT(metrics->body, HasSubstr("vantorix_leader{host=\"beta\"} 1\n"));
  EXPECT_THAT(metrics->body,
              HasSubstr("vantorix_leader{host=\"" + PrometheusLabelValue(HostName()) + "\"} 0\n"));
  EXPECT_THAT(metrics->body, Not(HasSubstr("gamma"))) << "a gone member has no series";
}

// The first kFreeFailures wrong guesses are answered at once with 401. The next attempt is refused
// with 429 before its password counts, so a right guess cannot be told from a wrong one during the
// wait.
TEST_F(ConsoleServerTest, AWrongPasswordIsRefusedAndRepeatedFailuresWait) {
  for (int i = 0; i < LoginGuard::kFreeFailures; ++i) {
    httplib::Result result = Client().Post("/login", httplib::Params{{"password", "guess"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);
    // A refused login must not hand out a cookie, since having one is what marks a browser as
    // logged in.
    EXPECT_FALSE(result->has_header("Set-Cookie"));
    EXPECT_THAT(result->body, HasSubstr("Wrong password."));
  }
  // Even the right password waits now.
  httplib::Result waiting = Client().Post("/login", httplib::Params{{"password", kPassword}});
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->status, 429);
  EXPECT_EQ(waiting->get_header_value("Retry-After"), "1");
  // The wait is measured on the fake clock, so advancing by the one second named in Retry-After is
  // enough for the next attempt to be let through.
  clock_.AdvanceSeconds(1);
  httplib::Result result = Client().Post("/login", httplib::Params{{"password", kPassword}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 303);
  std::string cookie = result->get_header_value("Set-Cookie");
  EXPECT_THAT(cookie, HasSubstr("; HttpOnly"));
  EXPECT_THAT(cookie, HasSubstr("; SameSite=Strict"));
  EXPECT_THAT(cookie, HasSubstr("; Max-Age="));
}

// One request that is wrong in its Origin or its Host and right in everything else. The status
// tells which check refused it: 403 for the Origin, 421 for the Host.
struct ForeignRequest {
  const char* what;
  const char* method;
  const char* path;
  httplib::Headers headers;
  int status;
};

void PrintTo(const ForeignRequest& c, std::ostream* os) { *os << c.what; }

class ConsoleForeignRequestTest : public ConsoleServerTest,
                                  public ::testing::WithParamInterface<ForeignRequest> {};

// The request carries a valid cookie and token, so the refusal can come only from the header of
// the case. That is the situation of a browser that is logged in and is made to send a request by
// another page.
TEST_P(ConsoleForeignRequestTest, IsRefusedAndChangesNothing) {
  LogIn();
  const ForeignRequest& c = GetParam();
  // A copy, because the parameter is const. A Host given here takes the place of the one the
  // client would otherwise fill in from its address.
  httplib::Headers headers = c.headers;
  headers.emplace("Cookie", cookie_);
  headers.emplace("X-CSRF-Token", csrf_);
  // The body is a save that would succeed if it were let through: an iHour of 5 is accepted
  // elsewhere in these tests. The value still missing at the end therefore shows that the request
  // was stopped and not merely found invalid.
  httplib::Result result =
      std::string(c.method) == "GET"
          ? Client().Get(c.path, headers)
          : Client().Post(c.path, headers, R"({"values": {"iHour": "5"}})", "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, c.status);
  EXPECT_THAT(result->body, Not(HasSubstr("Backup")));
  EXPECT_FALSE(result->has_header("Set-Cookie"));
  EXPECT_EQ(store_.Get("TimedJobs\\Backup", "iHour"), "<missing>");
}

// An Origin of null is what a browser sends for a page without an origin of its own; it counts as
// a foreign origin and not as a header left out. A foreign Host is refused for reading as well as
// for saving, even on /metrics, which needs no session, and a port after the name does not change
// that.
INSTANTIATE_TEST_SUITE_P(Requests, ConsoleForeignRequestTest,
                         ::testing::Values(ForeignRequest{"a save from another site",
                                                          "POST",
                                                          "/api/job/save?name=Backup",
                                                          {{"Origin", "http://attacker.example"}},
                                                          403},
                                           ForeignRequest{"a save from an opaque origin",
                                                          "POST",
                                                          "/api/job/save?name=Backup",
                                                          {{"Origin", "null"}},
                                                          403},
                                           ForeignRequest{"a login from another site",
                                                          "POST",
                                                          "/login",
                                                          {{"Origin", "http://attacker.example"}},
                                                          403},
                                           ForeignRequest{"the metrics by a rebound name",
                                                          "GET",
                                                          "/metrics",
                                                          {{"Host", "attacker.example"}},
                                                          421},
                                           ForeignRequest{"the job list by a rebound name",
                                                          "GET",
                                                          "/api/jobs",
                                                          {{"Host", "attacker.example:8470"}},
                                                          421},
                                           ForeignRequest{"a save by a rebound name",
                                                          "POST",
                                                          "/api/job/save?name=Backup",
                                                          {{"Host", "attacker.example"}},
                                                          421}),
                         NameFromWhat());

// The counterpart of the refused Origins: scheme, host and port are those of the running server,
// so the port must be the one found in SetUp. The form is encoded by hand, with the plus sign
// standing for the space in the password.
TEST_F(ConsoleServerTest, ALoginFromTheConsolesOwnPageIsAccepted) {
  httplib::Result result = Client().Post(
      "/login", httplib::Headers{{"Origin", "http://127.0.0.1:" + std::to_string(port_)}},
      "password=correct+horse", "application/x-www-form-urlencoded");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 303);
}

TEST_F(ConsoleServerTest, ASessionEndsWithItsLifetime) {
  LogIn();
  EXPECT_EQ(Get("/api/jobs")->status, 200);
  // Advances by exactly the lifetime, which pins the boundary: a session is over at the moment its
  // lifetime is reached and not one millisecond later.
  clock_.AdvanceMilliseconds(SessionStore::kLifetimeMs);
  EXPECT_EQ(Get("/api/jobs")->status, 401);
}

// The session is valid in both attempts, so the answer is 403 and not 401. First the header is
// absent, then it is present with the wrong value.
TEST_F(ConsoleServerTest, AChangeWithoutTheCsrfTokenIsRefused) {
  LogIn();
  nlohmann::json save = {{"values", {{"iHour", "5"}}}};
  httplib::Result missing = Post("/api/job/save?name=Backup", save, false);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 403);
  // The wrong token has the length of the right one, so it is the content that must be compared; a
  // check of the length or of mere presence would let it pass.
  csrf_ = std::string(csrf_.size(), '0');
  httplib::Result wrong = Post("/api/job/save?name=Backup", save);
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 403);
  EXPECT_EQ(store_.Get("TimedJobs\\Backup", "iHour"), "<missing>");
}

// The same name is shown in two ways that need different escaping. In HTML the angle brackets
// become entities; in JSON the raw bytes must not hold the tag, yet parsing must return the name
// unchanged.
TEST_F(ConsoleServerTest, AJobNameHoldingMarkupIsShownAsText) {
  store_.AddJob("<script>alert(1)</script>", {{"iCustomTimeType", "5"}});
  LogIn();
  // The query is percent-encoded: %3C and %3E are the angle brackets and %2F is the slash of the
  // closing tag.
  httplib::Result page = Get("/job?name=%3Cscript%3Ealert(1)%3C%2Fscript%3E");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_THAT(page->body, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_THAT(page->body, Not(HasSubstr("<script>alert")));
  httplib::Result jobs = Get("/api/jobs");
  ASSERT_TRUE(jobs);
  EXPECT_THAT(jobs->body, Not(HasSubstr("<script>")));
  // The same name comes back whole to a script that reads the JSON.
  bool found = false;
  nlohmann::json list = nlohmann::json::parse(jobs->body);
  for (const auto& job : list["jobs"]) {
    found = found || job["name"] == "<script>alert(1)</script>";
  }
  EXPECT_TRUE(found) << jobs->body;
}

// The save sends one good value and one bad one. If values were written as they were checked, iMin
// would be in the store by the time iHour failed, so its absence shows that checking comes before
// writing.
TEST_F(ConsoleServerTest, ASaveWithABadValueIsRefusedWithTheCataloguesWordsAndNothingIsWritten) {
  LogIn();
  // The expected words are asked of the catalogue instead of being repeated here, so rewording a
  // message there does not break this test. They must not be empty, or the later match would need
  // no more than the value's name.
  std::string why = CheckValueText(*FindValue(ValueKey::kJob, "iHour"), "99");
  ASSERT_FALSE(why.empty());
  httplib::Result result =
      Post("/api/job/save?name=Backup", {{"values", {{"iMin", "5"}, {"iHour", "99"}}}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 400);
  EXPECT_THAT(nlohmann::json::parse(result->body)["error"].get<std::string>(),
              HasSubstr("iHour " + why));
  EXPECT_EQ(store_.Get("TimedJobs\\Backup", "iMin"), "<missing>");
  EXPECT_EQ(store_.Get("TimedJobs\\Backup", "iHour"), "<missing>");
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "0");
}

// Covers both kinds of write: iCustomTimeType replaces the 5 from SetUp, and iHour was not there
// before. The signal must go from 0 to 1, as that is what tells a running service to read the jobs
// again.
TEST_F(ConsoleServerTest, ASaveWritesEveryValueAndRaisesTheChangeSignal) {
  LogIn();
  httplib::Result result =
      Post("/api/job/save?name=Backup", {{"values", {{"iCustomTimeType", "0"}, {"iHour", "5"}}}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200) << result->body;
  EXPECT_EQ(store_.Get("TimedJobs\\Backup", "iCustomTimeType"), "0");
  EXPECT_EQ(store_.Get("TimedJobs\\Backup", "iHour"), "5");
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "1");
  // The job page reads it back with the catalogue's meaning.
  nlohmann::json job = nlohmann::json::parse(Get("/api/job?name=Backup")->body);
  bool shown = false;
  for (const auto& value : job["values"]) {
    if (value["name"] == "iHour") {
      shown = value["value"] == "5" && value["set"] == true &&
              value["meaning"] == std::string(FindValue(ValueKey::kJob, "iHour")->meaning);
    }
  }
  EXPECT_TRUE(shown) << job.dump();
}

TEST_F(ConsoleServerTest, RunNowGoesThroughTheMailbox) {
  LogIn();
  // With the interface off the command is refused with the reason, and nothing is sent.
  httplib::Result off = Post("/api/job/action", {{"job", "Backup"}, {"action", "run"}});
  ASSERT_TRUE(off);
  EXPECT_EQ(off->status, 409);
  EXPECT_THAT(off->body, HasSubstr("interface is off"));
  EXPECT_FALSE(nlohmann::json::parse(Get("/api/job?name=Backup")->body)["interface"].get<bool>());

  // The setting is changed while the console runs, and the next command is expected to get through
  // without a restart.
  store_.Set("Config", {{"bAllowSvcAPIInterface", "1"}});
  // The service's side of the mailbox, on a connection of its own: take the
  // command, answer 0, clear the action.
  std::atomic<bool> stop = false;
  std::string taken_job, taken_action;
  std::thread service([&] {
    HiveSet hives(store_.home());
    StoreSource source = store_.source();
    source.hives = &hives;
    // Polls until a command appears or the test gives up. The flag is atomic because the test's
    // thread sets it while this one reads it.
    while (!stop) {
      TBrellRegIniFile root(source, kRootKey);
      std::string action = root.ReadText("Svc API Interface", "iAPIAction", "0");
      if (action != "0") {
        taken_action = action;
        taken_job = root.ReadText("Svc API Interface", "sAPIJobName", "");
        // The result is written before the action is cleared, because a cleared action is the sign
        // that the answer is ready. In the other order the console could read an iLastError left
        // from an earlier command.
        root.WriteText("Svc API Interface", "iLastError", "0");
        root.WriteText("Svc API Interface", "iAPIAction", "0");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  httplib::Result run = Post("/api/job/action", {{"job", "Backup"}, {"action", "run"}});
  // Ends the loop even if no command ever arrived, so the join cannot hang. The join comes before
  // the ASSERT, since leaving the test with a joinable thread would terminate the process, and it
  // also makes the strings written by the thread readable here.
  stop = true;
  service.join();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 200) << run->body;
  // The action run of the request reaches the mailbox as the code 4, in text form like the other
  // values.
  EXPECT_EQ(taken_action, "4");
  EXPECT_EQ(taken_job, "Backup");
  EXPECT_THAT(run->body, HasSubstr("carried out"));
}

TEST_F(ConsoleServerTest, AnExportImportsBackAndABadFileChangesNothing) {
  store_.AddJob("Nightly", {{"iHour", "3"}});
  LogIn();
  httplib::Result exported = Get("/api/export?kind=jobs");
  ASSERT_TRUE(exported);
  ASSERT_EQ(exported->status, 200) << exported->body;
  EXPECT_THAT(exported->get_header_value("Content-Disposition"), HasSubstr("attachment"));
  EXPECT_THAT(exported->body, HasSubstr("[Nightly]"));

  // Post turns its body into JSON, but an import takes the file's bytes as they are, so this sends
  // them directly with the same cookie and token.
  auto import = [&](const std::string& query, const std::string& file) {
    return Client().Post(("/api/import?" + query).c_str(),
                         httplib::Headers{{"Cookie", cookie_}, {"X-CSRF-Token", csrf_}}, file,
                         "application/octet-stream");
  };
  // A minimal registry file: the format line, a blank line, one key and one value. It changes
  // Nightly's hour from 3 to 4, so each later step can be told by the hour in the store.
  std::string reg =
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\"
      "Nightly]\r\n\"iHour\"=\"4\"\r\n";
  // The good entry stands before the bad line, so an import that wrote while it read would already
  // have stored the 4. The hour staying at 3 and the signal at 0 show that the whole file is
  // checked first.
  httplib::Result bad = import("kind=reg", reg + "this line is no .reg line\r\n");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  EXPECT_THAT(bad->body, HasSubstr("line"));
  EXPECT_EQ(store_.Get("TimedJobs\\Nightly", "iHour"), "3");
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "0");

  httplib::Result good = import("kind=reg", reg);
  ASSERT_TRUE(good);
  EXPECT_EQ(good->status, 200) << good->body;
  EXPECT_EQ(store_.Get("TimedJobs\\Nightly", "iHour"), "4");
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "1");

  // The job list file of before puts the old value back.
  httplib::Result back = import("kind=jobs&replace=1", exported->body);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, 200) << back->body;
  EXPECT_EQ(store_.Get("TimedJobs\\Nightly", "iHour"), "3");
}

// Follows the log the way a page does: each answer gives in next the position from which the
// following request goes on.
TEST_F(ConsoleServerTest, TheJobLogIsFilteredByJobAndFollowed) {
  std::string error;
  ASSERT_TRUE(EnsureDirectory(store_.home() + "/log", &error)) << error;
  std::string log = store_.home() + "/log/vxrun.log";
  ASSERT_TRUE(ReplaceFileContents(log,
                                  "2026-12-16 10:00:00 am <svc> (Backup) Job  started ok\r\n"
                                  "2026-12-16 10:00:01 am <svc> (Other) Job  started ok\r\n"));
  LogIn();
  nlohmann::json first = nlohmann::json::parse(Get("/api/log?job=Backup")->body);
  EXPECT_EQ(first["lines"],
            nlohmann::json::array({"2026-12-16 10:00:00 am <svc> (Backup) Job  started ok"}));
  // A line being written is not shown until it is whole.
  std::string more =
      ReadWholeFile(log) +
      "2026-12-16 10:00:02 am <svc> (Backup) Job ended successfully, exit code: 0\r\n"
      "2026-12-16 10:00:03 am <svc> (Backup) half a li";
  // The file is replaced, but its beginning is the same text as before, so the position from the
  // first answer still points just behind the lines already read, including the one of the other
  // job that the filter left out.
  ASSERT_TRUE(ReplaceFileContents(log, more));
  nlohmann::json next = nlohmann::json::parse(
      Get("/api/log?job=Backup&from=" + std::to_string(first["next"].get<int64_t>()))->body);
  EXPECT_EQ(next["lines"],
            nlohmann::json::array({"2026-12-16 10:00:02 am <svc> (Backup) Job ended successfully, "
                                   "exit code: 0"}));
  nlohmann::json all = nlohmann::json::parse(Get("/api/log")->body);
  // Without a filter the three whole lines are shown, two of Backup and one of Other; the
  // half-written fourth is still held back.
  EXPECT_EQ(all["lines"].size(), 3u);
}

// New, copy, rename and remove (console/job_admin_api.cc).

TEST_F(ConsoleServerTest, TheJobChangesNeedASessionAndTheCsrfToken) {
  const char* paths[] = {"/api/job/new", "/api/job/copy", "/api/job/rename", "/api/job/remove"};
  // One body serves the four routes, each of which takes what it needs. If any of them got through
  // it would leave a trace: new and copy would create Made, rename would move Backup to it, and
  // remove would delete Backup.
  nlohmann::json body = {{"job", "Backup"}, {"name", "Made"}, {"onDemand", true}};
  for (const char* path : paths) {
    // There is neither session nor token here, and the answer is 401: the session is checked
    // first. The second loop has the session and lacks the token, which gives 403.
    httplib::Result anonymous = Post(path, body, false);
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401) << path;
  }
  LogIn();
  for (const char* path : paths) {
    httplib::Result no_token = Post(path, body, false);
    ASSERT_TRUE(no_token);
    EXPECT_EQ(no_token->status, 403) << path;
  }
  EXPECT_EQ(store_.Get("TimedJobs\\Made", "sJobName"), "<missing>");
  EXPECT_EQ(store_.Get("TimedJobs\\Backup", "sJobName"), "Backup");
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "0");
}

// The form's fields are turned into the store's own values: 02:30 gives an iHour of 2 without the
// leading zero, and the five weekdays become one digit per day starting with Sunday, so 0111110
// leaves out both ends of the row.
TEST_F(ConsoleServerTest, ANewJobIsWrittenAsVxctlWritesItWithTheChangeSignal) {
  LogIn();
  httplib::Result made = Post("/api/job/new", {{"name", "Nightly"},
                                               {"at", "02:30"},
                                               {"days", "mon,tue,wed,thu,fri"},
                                               {"program", "/bin/true"},
                                               {"args", "a b"},
                                               {"type", "0"},
                                               {"hold", false}});
  ASSERT_TRUE(made);
  EXPECT_EQ(made->status, 200) << made->body;
  EXPECT_EQ(store_.Get("TimedJobs\\Nightly", "sJobName"), "Nightly");
  EXPECT_EQ(store_.Get("TimedJobs\\Nightly", "iHour"), "2");
  EXPECT_EQ(store_.Get("TimedJobs\\Nightly", "sFrequency Data"), "0111110");
  EXPECT_EQ(store_.Get("TimedJobs\\Nightly", "sCommand Line"), "a b");
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "1");
  // Every job's schedule is shown in words.
  nlohmann::json jobs = nlohmann::json::parse(Get("/api/jobs")->body)["jobs"];
  // Collected by name, so the test does not depend on the order in which the jobs are listed.
  std::map<std::string, std::string> when;
  for (const auto& job : jobs) when[job["name"]] = job["when"];
  EXPECT_EQ(when["Nightly"], "weekdays at 02:30");
  EXPECT_EQ(when["Backup"], "on demand");
}

TEST_F(ConsoleServerTest, ANewJobWithABadValueIsRefusedWithTheCataloguesWordsAndNothingIsWritten) {
  LogIn();
  // Each case has one thing wrong: a value outside the catalogue, the hour 24, an interval of
  // zero, text where a boolean is due, a field that is not known, no name, and a name that differs
  // from an existing one in letter case alone. A field that is not known is refused rather than
  // ignored, so a misspelt one cannot get lost.
  struct Bad {
    nlohmann::json fields;
    std::string why;
  } cases[] = {
      {{{"name", "Bad"}, {"onDemand", true}, {"type", "99"}},
       "iJobType " + CheckValueText(*FindValue(ValueKey::kJob, "iJobType"), "99")},
      {{{"name", "Bad"}, {"at", "24:00"}},
       "iHour " + CheckValueText(*FindValue(ValueKey::kJob, "iHour"), "24")},
      {{{"name", "Bad"}, {"every", "0s"}}, "--every takes"},
      {{{"name", "Bad"}, {"onDemand", "yes"}}, "onDemand: the value must be true or false"},
      {{{"name", "Bad"}, {"onDemand", true}, {"iHour", "1"}}, "iHour: not a field of a new job"},
      {{{"onDemand", true}}, "give the new job's name"},
      {{{"name", "backup"}, {"onDemand", true}}, "has a job 'Backup' already"},
  };
  for (const Bad& bad : cases) {
    httplib::Result result = Post("/api/job/new", bad.fields);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400) << bad.fields.dump();
    EXPECT_THAT(nlohmann::json::parse(result->body)["error"].get<std::string>(),
                HasSubstr(bad.why));
  }
  // Checked once after the loop, which covers all the cases: had any one of them written its job
  // or raised the signal, it would still show here.
  EXPECT_EQ(store_.Get("TimedJobs\\Bad", "sJobName"), "<missing>");
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "0");
}

TEST_F(ConsoleServerTest, CopyRenameAndRemoveGoThroughTheJobEditor) {
  store_.Set("TimedJobs\\Backup", {{"iHour", "7"}});
  LogIn();
  // Sends the request, checks the status and returns the parsed answer. It uses EXPECT because
  // ASSERT needs a function that returns void; without a response it returns a null JSON value.
  auto call = [&](const char* path, const nlohmann::json& body, int status) {
    httplib::Result result = Post(path, body);
    EXPECT_TRUE(result);
    if (!result) return nlohmann::json();
    EXPECT_EQ(result->status, status) << path << " " << body.dump() << " " << result->body;
    return nlohmann::json::parse(result->body);
  };
  call("/api/job/copy", {{"job", "Backup"}, {"name", "Twice"}}, 200);
  EXPECT_EQ(store_.Get("TimedJobs\\Twice", "sJobName"), "Twice");
  EXPECT_EQ(store_.Get("TimedJobs\\Twice", "iHour"), "7");
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "1");
  // The successful copy raised the signal, so it is put back to 0; otherwise the check after the
  // two refusals would prove nothing.
  store_.Set("NT Service", {{"bNewJobsToRead", "0"}});

  // A name that is taken, whatever its letter case, is refused and nothing changes.
  EXPECT_THAT(call("/api/job/copy", {{"job", "Backup"}, {"name", "TWICE"}}, 400)["error"]
                  .get<std::string>(),
              HasSubstr("has a job 'Twice' already"));
  EXPECT_THAT(call("/api/job/rename", {{"job", "Twice"}, {"name", "backup"}}, 400)["error"]
                  .get<std::string>(),
              HasSubstr("has a job 'Backup' already"));
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "0");

  // The rename must move the job and not copy it: the old key is gone and the iHour of 7, which
  // came from Backup by way of Twice, is found under the new name.
  EXPECT_EQ(call("/api/job/rename", {{"job", "Twice"}, {"name", "Later"}}, 200)["name"], "Later");
  EXPECT_EQ(store_.Get("TimedJobs\\Twice", "sJobName"), "<missing>");
  EXPECT_EQ(store_.Get("TimedJobs\\Later", "iHour"), "7");

  call("/api/job/remove", {{"job", "Later"}}, 200);
  EXPECT_EQ(store_.Get("TimedJobs\\Later", "sJobName"), "<missing>");
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "1");
  // Removing the same job again is an error with 404, not a silent success, so a caller learns
  // that the name was no longer there.
  EXPECT_THAT(call("/api/job/remove", {{"job", "Later"}}, 404)["error"].get<std::string>(),
              HasSubstr("'Later' is not in the job list"));
  call("/api/job/rename", {{"job", "Backup"}}, 400);
}

// ---- runs, their output and the day at a glance ----

class ConsoleRunsTest : public ConsoleServerTest {
 protected:
  // The test plays the part of the service: it writes runs through its own connection to the
  // history file in the home, and the console reads that file. The base SetUp must come first, as
  // it puts the home in order and starts the server.
  void SetUp() override {
    ConsoleServerTest::SetUp();
    std::string error;
    history_ = RunHistoryDatabase::Open(RunHistoryPath(store_.home()), true, &error);
    ASSERT_NE(history_, nullptr) << error;
  }
  // A time on the fixture's fixed day, in the milliseconds the history stores, so hours before 10
  // lie in the past and later ones in the future.
  static int64_t Ms(int hour, int minute) {
    return WallMilliseconds(At(2026, 12, 16, hour, minute));
  }
  // A run that started at `hour`:`minute` and took two seconds, with its output file.
  void Ran(int64_t id, const std::string& job, int hour, int minute, const std::string& result,
           const std::string& output) {
    // The row goes in as running and is closed by a second call, the two steps a run takes.
    // Passing running as the result skips the second step and leaves the run open.
    RunRow row{.id = id,
               .job = job,
               .host = "h",
               .trigger = "fixed time",
               .due_ms = Ms(hour, minute),
               .start_ms = Ms(hour, minute),
               .result = "running",
               .output = RunOutputPath(store_.home(), job, id)};
    ASSERT_TRUE(history_->Insert(row));
    if (result != "running") {
      // The end is two seconds after the start, which the run list must show as a duration of 2.0.
      // The exit code is 0 for a success and 3 for any other result.
      ASSERT_TRUE(history_->End(id, row.start_ms + 2000, result == "succeeded" ? 0 : 3, result));
    }
    std::string error;
    ASSERT_TRUE(EnsureDirectory(RunOutputFolder(store_.home(), job), &error)) << error;
    ASSERT_TRUE(ReplaceFileContents(row.output, output));
  }
  // A missed run has a due time but neither start, end nor output path, so the run list has to
  // cope with a row that has no duration and no file.
  void Missed(int64_t id, const std::string& job, int hour, int minute, const std::string& reason) {
    ASSERT_TRUE(history_->Insert(RunRow{.id = id,
                                        .job = job,
                                        .host = "h",
                                        .trigger = "fixed time",
                                        .due_ms = Ms(hour, minute),
                                        .result = "missed",
                                        .reason = reason}));
  }
  // The status is checked with the body in the message, so a refusal explains itself. Error
  // answers are JSON as well and are returned in the same way.
  nlohmann::json Json(const std::string& path, int status = 200) {
    httplib::Result result = Get(path);
    EXPECT_TRUE(result) << path;
    if (!result) return {};
    EXPECT_EQ(result->status, status) << path << ": " << result->body;
    return nlohmann::json::parse(result->body);
  }

  std::unique_ptr<RunHistoryDatabase> history_;
};

TEST_F(ConsoleRunsTest, EveryRouteOfRunsNeedsASession) {
  Ran(1, "Backup", 9, 0, "succeeded", "secret output\n");
  for (const char* path :
       {"/api/job/runs?name=Backup", "/api/run/output?job=Backup&run=1", "/api/timeline"}) {
    httplib::Result result = Client().Get(path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401) << path;
    EXPECT_THAT(result->body, Not(HasSubstr("secret"))) << path;
  }
  httplib::Result script = Client().Get("/static/runs.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 303);
}

// Run ids rise with time, so newest first gives 3, 2, 1, and run 4 belongs to another job. The
// lower-case name in the query finds Backup's runs, and a job without runs gives an empty list
// with 200, not an error.
TEST_F(ConsoleRunsTest, AJobsRunsComeNewestFirstWithTheirTriggerDurationResultAndReason) {
  Ran(1, "Backup", 8, 0, "succeeded", "one\n");
  Ran(2, "Backup", 9, 0, "failed", "two\n");
  Missed(3, "Backup", 9, 30, "held");
  Ran(4, "Other", 9, 40, "succeeded", "");
  LogIn();
  nlohmann::json runs = Json("/api/job/runs?name=backup")["runs"];
  ASSERT_EQ(runs.size(), 3u) << runs.dump();
  EXPECT_EQ(runs[0]["run"], 3);
  EXPECT_EQ(runs[0]["result"], "missed");
  EXPECT_EQ(runs[0]["reason"], "held");
  EXPECT_EQ(runs[0]["due"], "2026-12-16 09:30:00 am");
  EXPECT_TRUE(runs[0]["duration"].is_null());
  EXPECT_FALSE(runs[0]["output"].get<bool>());
  EXPECT_EQ(runs[1]["result"], "failed");
  EXPECT_EQ(runs[1]["exitCode"], 3);
  EXPECT_EQ(runs[1]["duration"], 2.0);
  EXPECT_EQ(runs[1]["trigger"], "fixed time");
  EXPECT_EQ(runs[1]["start"], "2026-12-16 09:00:00 am");
  EXPECT_TRUE(runs[1]["output"].get<bool>());
  EXPECT_EQ(Json("/api/job/runs?name=Backup&last=1")["runs"].size(), 1u);
  EXPECT_EQ(Json("/api/job/runs?name=Nobody")["runs"].size(), 0u);
}

TEST_F(ConsoleRunsTest, ABadJobNameRunIdOffsetOrCountIsRefused) {
  Ran(1, "Backup", 9, 0, "succeeded", "output\n");
  LogIn();
  // Numbers are taken strictly, as plain digits within a range. Once decoded, %2B5 is "+5", %200
  // is " 0" and 1%3B1 is "1;1"; 1x and 1e3 have a number in front but are refused whole, and the
  // last id is too large for 64 bits. The name a%5Cb holds a backslash, which separates keys in
  // the store.
  for (const char* path :
       {"/api/job/runs", "/api/job/runs?name=", "/api/job/runs?name=a%5Cb",
        "/api/job/runs?name=Backup&last=0", "/api/job/runs?name=Backup&last=-1",
        "/api/job/runs?name=Backup&last=ten", "/api/job/runs?name=Backup&last=1001",
        "/api/job/runs?name=Backup&last=%2B5", "/api/run/output?run=1",
        "/api/run/output?job=Backup", "/api/run/output?job=Backup&run=0",
        "/api/run/output?job=Backup&run=-1", "/api/run/output?job=Backup&run=1x",
        "/api/run/output?job=Backup&run=1%3B1", "/api/run/output?job=Backup&run=1&from=-5",
        "/api/run/output?job=Backup&run=1&from=1e3", "/api/run/output?job=Backup&run=1&from=%200",
        "/api/run/output?job=Backup&run=99999999999999999999"}) {
    nlohmann::json answer = Json(path, 400);
    EXPECT_TRUE(answer["error"].is_string()) << path;
    // The line end of the output appears in the dumped JSON as a backslash and an n, so the text
    // sought is the run's output and not the word output, which an error may well contain.
    EXPECT_THAT(answer.dump(), Not(HasSubstr("output\\n"))) << path;
  }
  // From here the requests are well formed and name something that is not there, which is 404
  // instead of 400. Run 1 exists, but not for Other: job and id must match together.
  Missed(2, "Backup", 9, 30, "held");
  EXPECT_THAT(Json("/api/run/output?job=Backup&run=2", 404)["error"].get<std::string>(),
              HasSubstr("no output file"));
  EXPECT_THAT(Json("/api/run/output?job=Backup&run=7", 404)["error"].get<std::string>(),
              HasSubstr("no such run"));
  EXPECT_EQ(Json("/api/run/output?job=Other&run=1", 404)["error"],
            "no such run of Other is recorded");
}

TEST_F(ConsoleRunsTest, OutputComesInBoundedPiecesFromAnOffsetAndWholeCharacters) {
  // A two-byte character across the end of the first piece.
  std::string text = std::string(RunHistoryApi::kOutputPieceBytes - 1, 'a') + "\xC3\xA9" +
                     std::string(1000, 'b') + "\n";
  Ran(1, "Backup", 9, 0, "succeeded", text);
  LogIn();
  // With a piece of N bytes, the character takes the bytes at N-1 and N, so a plain cut would
  // split it. The piece stops at N-1 instead, because half a character is not valid UTF-8 and
  // could not stand in JSON.
  nlohmann::json first = Json("/api/run/output?job=Backup&run=1");
  EXPECT_EQ(first["text"].get<std::string>(), text.substr(0, RunHistoryApi::kOutputPieceBytes - 1));
  EXPECT_EQ(first["size"], text.size());
  EXPECT_FALSE(first["running"].get<bool>());
  // Goes on at the returned position, N-1, and gets the remaining 1003 bytes: two for the
  // character, a thousand letters and the line end. As next then equals the file's size, a reader
  // knows it has caught up.
  nlohmann::json rest =
      Json("/api/run/output?job=Backup&run=1&from=" + std::to_string(first["next"].get<int64_t>()));
  EXPECT_EQ(rest["text"].get<std::string>(), text.substr(RunHistoryApi::kOutputPieceBytes - 1));
  EXPECT_EQ(rest["next"], text.size());
  EXPECT_EQ(rest["result"], "succeeded");

  // A running run is followed as it writes; a file cut at the front is read again from its start.
  Ran(2, "Backup", 9, 50, "running", "line 1\n");
  nlohmann::json running = Json("/api/run/output?job=Backup&run=2");
  EXPECT_TRUE(running["running"].get<bool>());
  EXPECT_EQ(running["text"], "line 1\n");
  ASSERT_TRUE(ReplaceFileContents(RunOutputPath(store_.home(), "Backup", 2), "line 1\nline 2\n"));
  // The first line with its end is 7 bytes long, so an offset of 7 returns just what was added.
  EXPECT_EQ(Json("/api/run/output?job=Backup&run=2&from=7")["text"], "line 2\n");
  // The file has 14 bytes, so an offset of 900 cannot come from it as it is now. The answer starts
  // again at 0 and says so in restarted, so a page can replace its text instead of appending.
  nlohmann::json cut = Json("/api/run/output?job=Backup&run=2&from=900");
  EXPECT_TRUE(cut["restarted"].get<bool>());
  EXPECT_EQ(cut["text"], "line 1\nline 2\n");
}

TEST_F(ConsoleRunsTest, TheOutputRouteReadsNothingOutsideTheRunsFolder) {
  // A row whose job name climbs out of runs/, and a file where that would lead.
  std::string error;
  ASSERT_TRUE(history_->Insert(RunRow{.id = 7,
                                      .job = "../outside",
                                      .host = "h",
                                      .trigger = "fixed time",
                                      .start_ms = Ms(9, 0),
                                      .end_ms = Ms(9, 1),
                                      .result = "succeeded",
                                      .output = store_.home() + "/outside/7.log"}));
  ASSERT_TRUE(EnsureDirectory(store_.home() + "/outside", &error)) << error;
  ASSERT_TRUE(ReplaceFileContents(store_.home() + "/outside/7.log", "SECRET\n"));
  // The job name .. would lead from the runs folder to the home itself, so a second file waits
  // there. The row above also names its file outright in output, which catches a route that opens
  // the recorded path without checking where it lies.
  ASSERT_TRUE(ReplaceFileContents(store_.home() + "/7.log", "SECRET\n"));
  LogIn();
  // The same climb in several spellings: with an encoded slash, with encoded dots, in plain text,
  // and behind an ordinary job name. The decoded forms must be treated alike.
  for (const char* path :
       {"/api/run/output?job=..%2Foutside&run=7", "/api/run/output?job=%2E%2E%2Foutside&run=7",
        "/api/run/output?job=../outside&run=7", "/api/run/output?job=..&run=7",
        "/api/run/output?job=..%2F..%2F..%2F..%2Fetc%2Fpasswd&run=7",
        "/api/run/output?job=Backup%2F..%2F..&run=7"}) {
    httplib::Result result = Get(path);
    ASSERT_TRUE(result) << path;
    // Either status will do, since the name may be changed into a harmless one or not be found;
    // what counts is that neither file's content comes back. The text root: is how a Unix password
    // file commonly begins.
    EXPECT_THAT(result->status, ::testing::AnyOf(200, 404)) << path;
    EXPECT_THAT(result->body, Not(HasSubstr("SECRET"))) << path;
    EXPECT_THAT(result->body, Not(HasSubstr("root:"))) << path;
  }
}

TEST_F(ConsoleRunsTest, TheDayAtAGlanceHoldsTheHistoryAndThePlan) {
  store_.AddJob(
      "Nightly",
      {{"iCustomTimeType", "0"}, {"iHour", "23"}, {"iMin", "0"}, {"sProgram", "/bin/true"}});
  Ran(1, "Backup", 8, 0, "succeeded", "");
  Ran(2, "Backup", 9, 0, "failed", "");
  Missed(3, "Nightly", 9, 30, "held");
  // More than a day ago: out of the picture.
  ASSERT_TRUE(history_->Insert(RunRow{.id = 4,
                                      .job = "Nightly",
                                      .host = "h",
                                      .trigger = "fixed time",
                                      .due_ms = Ms(9, 59) - RunHistoryApi::kDayMs,
                                      .result = "missed",
                                      .reason = "held"}));
  LogIn();
  nlohmann::json day;
  // The plan is worked out apart from the request, and planning stays true until it is ready, so
  // the page is asked again until then. The last answer is kept in day for the checks below.
  ASSERT_TRUE(WaitUntil(
      [&] {
        day = Json("/api/timeline");
        return !day["planning"].get<bool>();
      },
      60'000));
  int64_t now = Ms(10, 0);
  EXPECT_EQ(day["now"], now);
  // The window reaches kDayMs to either side of the fake clock's ten o'clock. The row with id 4
  // was due at 9:59 the day before, one minute outside it.
  EXPECT_EQ(day["from"], now - RunHistoryApi::kDayMs);
  EXPECT_EQ(day["to"], now + RunHistoryApi::kDayMs);
  std::map<std::string, nlohmann::json> rows;
  for (const auto& job : day["jobs"]) rows[job["name"]] = job;
  ASSERT_EQ(rows.count("Backup"), 1u) << day.dump();
  ASSERT_EQ(rows.count("Nightly"), 1u) << day.dump();
  const nlohmann::json& backup = rows["Backup"]["marks"];
  // Backup is on demand, so it has no planned marks and these two are its past runs, oldest first,
  // unlike the list of a job's runs.
  ASSERT_EQ(backup.size(), 2u) << backup.dump();
  EXPECT_EQ(backup[0]["kind"], "succeeded");
  EXPECT_EQ(backup[1]["kind"], "failed");
  EXPECT_EQ(backup[1]["run"], 2);
  EXPECT_EQ(backup[1]["time"], "2026-12-16 09:00:00 am");
  const nlohmann::json& nightly = rows["Nightly"]["marks"];
  // One missed run and one planned: tonight's 23:00 lies in the window, tomorrow's lies beyond its
  // end at 10:00. The label gives the reason for a missed run and the trigger for a planned one.
  ASSERT_EQ(nightly.size(), 2u) << nightly.dump();
  EXPECT_EQ(nightly[0]["kind"], "missed");
  EXPECT_EQ(nightly[0]["label"], "held");
  EXPECT_EQ(nightly[1]["kind"], "planned");
  // The planner's ticks come a few milliseconds after the second.
  EXPECT_EQ(nightly[1]["at"].get<int64_t>() / 1000, Ms(23, 0) / 1000);
  EXPECT_EQ(nightly[1]["time"], "2026-12-16 11:00:00 pm");
  EXPECT_EQ(nightly[1]["label"], "fixed time");
}

}  // namespace
}  // namespace vx
