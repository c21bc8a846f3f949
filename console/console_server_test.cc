// The console over real HTTP on 127.0.0.1: httplib's client against the
// server of `vxctl serve` (HttpServer), on a store of the test's own.

#include "console/console_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "console/password_file.h"
#include "platform/home_dir.h"
#include "platform/replace_file.h"
#include "store/value_catalogue.h"
#include "testing/child_process.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"
#include "testing/test_name.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kPassword[] = "correct horse";

class ConsoleServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(SetConsolePassword(store_.home(), kPassword, &error)) << error;
    store_.AddJob("Backup", {{"iCustomTimeType", "5"}, {"sProgram", "/bin/true"}});
    store_.Set("NT Service", {{"bNewJobsToRead", "0"}});
    port_ = server_.Start("127.0.0.1", 0, "", "", &error);
    ASSERT_GT(port_, 0) << error;
  }
  void TearDown() override { server_.Stop(); }

  httplib::Client Client() { return httplib::Client("127.0.0.1", port_); }

  // Logs in; the session cookie and CSRF token go into every later request.
  void LogIn() {
    httplib::Result result = Client().Post("/login", httplib::Params{{"password", kPassword}});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 303);
    std::string cookie = result->get_header_value("Set-Cookie");
    cookie_ = cookie.substr(0, cookie.find(';'));
    httplib::Result session = Get("/api/session");
    ASSERT_TRUE(session);
    csrf_ = nlohmann::json::parse(session->body)["csrf"];
  }
  httplib::Result Get(const std::string& path) {
    return Client().Get(path.c_str(), httplib::Headers{{"Cookie", cookie_}});
  }
  httplib::Result Post(const std::string& path, const nlohmann::json& body, bool with_csrf = true) {
    httplib::Headers headers{{"Cookie", cookie_}};
    if (with_csrf) headers.emplace("X-CSRF-Token", csrf_);
    return Client().Post(path.c_str(), headers, body.dump(), "application/json");
  }

  StoreFixture store_;
  FakeClock clock_{At(2026, 12, 16, 10, 0, 0)};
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

void PrintTo(const GuardedPath& c, std::ostream* os) { *os << c.what; }

class ConsoleLoginRequiredTest : public ConsoleServerTest,
                                 public ::testing::WithParamInterface<GuardedPath> {};

TEST_P(ConsoleLoginRequiredTest, WithoutASessionNothingIsShown) {
  httplib::Result result = Client().Get(GetParam().path);
  ASSERT_TRUE(result);
  if (GetParam().page) {
    EXPECT_EQ(result->status, 303);
    EXPECT_EQ(result->get_header_value("Location"), "/login");
  } else {
    EXPECT_EQ(result->status, 401);
  }
  EXPECT_THAT(result->body, Not(HasSubstr("Backup")));
}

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
    EXPECT_THAT(metrics->body, HasSubstr(std::string("vantorix_jobs_suspended ") +
                                         (c.suspended ? "1" : "0") + "\n"))
        << c.active;
  }
}

TEST_F(ConsoleServerTest, AWrongPasswordIsRefusedAndRepeatedFailuresWait) {
  for (int i = 0; i < LoginGuard::kFreeFailures; ++i) {
    httplib::Result result = Client().Post("/login", httplib::Params{{"password", "guess"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);
    EXPECT_FALSE(result->has_header("Set-Cookie"));
    EXPECT_THAT(result->body, HasSubstr("Wrong password."));
  }
  // Even the right password waits now.
  httplib::Result waiting = Client().Post("/login", httplib::Params{{"password", kPassword}});
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->status, 429);
  EXPECT_EQ(waiting->get_header_value("Retry-After"), "1");
  clock_.AdvanceSeconds(1);
  httplib::Result result = Client().Post("/login", httplib::Params{{"password", kPassword}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 303);
  std::string cookie = result->get_header_value("Set-Cookie");
  EXPECT_THAT(cookie, HasSubstr("; HttpOnly"));
  EXPECT_THAT(cookie, HasSubstr("; SameSite=Strict"));
  EXPECT_THAT(cookie, HasSubstr("; Max-Age="));
}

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

TEST_P(ConsoleForeignRequestTest, IsRefusedAndChangesNothing) {
  LogIn();
  const ForeignRequest& c = GetParam();
  httplib::Headers headers = c.headers;
  headers.emplace("Cookie", cookie_);
  headers.emplace("X-CSRF-Token", csrf_);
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
  clock_.AdvanceMilliseconds(SessionStore::kLifetimeMs);
  EXPECT_EQ(Get("/api/jobs")->status, 401);
}

TEST_F(ConsoleServerTest, AChangeWithoutTheCsrfTokenIsRefused) {
  LogIn();
  nlohmann::json save = {{"values", {{"iHour", "5"}}}};
  httplib::Result missing = Post("/api/job/save?name=Backup", save, false);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 403);
  csrf_ = std::string(csrf_.size(), '0');
  httplib::Result wrong = Post("/api/job/save?name=Backup", save);
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 403);
  EXPECT_EQ(store_.Get("TimedJobs\\Backup", "iHour"), "<missing>");
}

TEST_F(ConsoleServerTest, AJobNameHoldingMarkupIsShownAsText) {
  store_.AddJob("<script>alert(1)</script>", {{"iCustomTimeType", "5"}});
  LogIn();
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

TEST_F(ConsoleServerTest, ASaveWithABadValueIsRefusedWithTheCataloguesWordsAndNothingIsWritten) {
  LogIn();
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

  store_.Set("Config", {{"bAllowSvcAPIInterface", "1"}});
  // The service's side of the mailbox, on a connection of its own: take the
  // command, answer 0, clear the action.
  std::atomic<bool> stop = false;
  std::string taken_job, taken_action;
  std::thread service([&] {
    HiveSet hives(store_.home());
    StoreSource source = store_.source();
    source.hives = &hives;
    while (!stop) {
      TBrellRegIniFile root(source, kRootKey);
      std::string action = root.ReadText("Svc API Interface", "iAPIAction", "0");
      if (action != "0") {
        taken_action = action;
        taken_job = root.ReadText("Svc API Interface", "sAPIJobName", "");
        root.WriteText("Svc API Interface", "iLastError", "0");
        root.WriteText("Svc API Interface", "iAPIAction", "0");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  httplib::Result run = Post("/api/job/action", {{"job", "Backup"}, {"action", "run"}});
  stop = true;
  service.join();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->status, 200) << run->body;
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

  auto import = [&](const std::string& query, const std::string& file) {
    return Client().Post(("/api/import?" + query).c_str(),
                         httplib::Headers{{"Cookie", cookie_}, {"X-CSRF-Token", csrf_}}, file,
                         "application/octet-stream");
  };
  std::string reg =
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix\\TimedJobs\\"
      "Nightly]\r\n\"iHour\"=\"4\"\r\n";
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
  ASSERT_TRUE(ReplaceFileContents(log, more));
  nlohmann::json next = nlohmann::json::parse(
      Get("/api/log?job=Backup&from=" + std::to_string(first["next"].get<int64_t>()))->body);
  EXPECT_EQ(next["lines"],
            nlohmann::json::array({"2026-12-16 10:00:02 am <svc> (Backup) Job ended successfully, "
                                   "exit code: 0"}));
  nlohmann::json all = nlohmann::json::parse(Get("/api/log")->body);
  EXPECT_EQ(all["lines"].size(), 3u);
}

// New, copy, rename and remove (console/job_admin_api.cc).

TEST_F(ConsoleServerTest, TheJobChangesNeedASessionAndTheCsrfToken) {
  const char* paths[] = {"/api/job/new", "/api/job/copy", "/api/job/rename", "/api/job/remove"};
  nlohmann::json body = {{"job", "Backup"}, {"name", "Made"}, {"onDemand", true}};
  for (const char* path : paths) {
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
  std::map<std::string, std::string> when;
  for (const auto& job : jobs) when[job["name"]] = job["when"];
  EXPECT_EQ(when["Nightly"], "weekdays at 02:30");
  EXPECT_EQ(when["Backup"], "on demand");
}

TEST_F(ConsoleServerTest, ANewJobWithABadValueIsRefusedWithTheCataloguesWordsAndNothingIsWritten) {
  LogIn();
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
  EXPECT_EQ(store_.Get("TimedJobs\\Bad", "sJobName"), "<missing>");
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "0");
}

TEST_F(ConsoleServerTest, CopyRenameAndRemoveGoThroughTheJobEditor) {
  store_.Set("TimedJobs\\Backup", {{"iHour", "7"}});
  LogIn();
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
  store_.Set("NT Service", {{"bNewJobsToRead", "0"}});

  // A name that is taken, whatever its letter case, is refused and nothing changes.
  EXPECT_THAT(call("/api/job/copy", {{"job", "Backup"}, {"name", "TWICE"}}, 400)["error"]
                  .get<std::string>(),
              HasSubstr("has a job 'Twice' already"));
  EXPECT_THAT(call("/api/job/rename", {{"job", "Twice"}, {"name", "backup"}}, 400)["error"]
                  .get<std::string>(),
              HasSubstr("has a job 'Backup' already"));
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "0");

  EXPECT_EQ(call("/api/job/rename", {{"job", "Twice"}, {"name", "Later"}}, 200)["name"], "Later");
  EXPECT_EQ(store_.Get("TimedJobs\\Twice", "sJobName"), "<missing>");
  EXPECT_EQ(store_.Get("TimedJobs\\Later", "iHour"), "7");

  call("/api/job/remove", {{"job", "Later"}}, 200);
  EXPECT_EQ(store_.Get("TimedJobs\\Later", "sJobName"), "<missing>");
  EXPECT_EQ(store_.Get("NT Service", "bNewJobsToRead"), "1");
  EXPECT_THAT(call("/api/job/remove", {{"job", "Later"}}, 404)["error"].get<std::string>(),
              HasSubstr("'Later' is not in the job list"));
  call("/api/job/rename", {{"job", "Backup"}}, 400);
}

}  // namespace
}  // namespace vx
