// Three vxsvc, each with a home of its own, on one store on a PostgreSQL
// server: one is the active service of the job group, the others stand by.
// The leader is killed (-9) or stopped (SIGSTOP, woken after the takeover)
// again and again while jobs come due; the programs record their due times,
// and no due time is ever started twice nor missed outside a takeover.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/hive_set.h"
#include "platform/iso_time.h"
#include "platform/leader_lock.h"
#include "platform/postgres_connection.h"
#include "platform/store_config.h"
#include "platform/tick_timer.h"
#include "store/brell_reg_ini_file.h"
#include "testing/child_process.h"
#include "testing/postgres_server.h"
#include "testing/temp_dir.h"
#include "tests/run_vxctl.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

int64_t NowMs() { return WallMilliseconds(SystemClock().Now()); }

std::string ClockText(const LocalDateTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

// "2026-12-17T10:01:15" as the programs recorded it.
int64_t DueMs(const std::string& text) {
  LocalDateTime t{};
  std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
              &t.second);
  return WallMilliseconds(t);
}

// The group's leader as the run ledger shows it.
struct Leader {
  std::string host;
  int64_t epoch = 0;
  int64_t alive_ms = 0;
};

// Services of the group "Default", each with a home of its own whose
// store.conf names one database of the test's server.
class GroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_NEED_POSTGRES_SERVER(server_);
    std::string error;
    database_ = server_->NewDatabase(&error);
    ASSERT_NE(database_, "") << error;
    config_ = StoreConfig{StoreConfig::Backend::kPostgresql, server_->Uri(database_),
                          server_->password_file()};
  }

  void AddHomes(int count) {
    for (int i = 0; i < count; ++i) {
      homes_.push_back(std::make_unique<TempDir>());
      std::string error;
      ASSERT_TRUE(WriteStoreConfig(homes_.back()->path(), config_, &error)) << error;
      services_.emplace_back();
    }
  }

  std::string Host(int i) const { return "host-" + std::to_string(i); }

  void StartService(int i) {
    services_[i] = std::make_unique<ChildProcess>(
        std::vector<std::string>{VXSVC_PATH, "--home", homes_[i]->path(), "--host-name", Host(i)});
  }

  // Writes the jobs, value by value, into the group's one store.
  void WriteJobs(
      const std::map<std::string, std::vector<std::pair<std::string, std::string>>>& jobs) {
    HiveSet hives(homes_[0]->path());
    StoreSource source{false, "", Hive::kLocalMachine, &hives};
    TBrellRegIniFile store(source, std::string(kRootKey) + "\\TimedJobs");
    for (const auto& [name, values] : jobs) {
      store.WriteText(name, "sJobName", name);
      store.WriteText(name, "iFrequency", "1");
      store.WriteText(name, "sProgram", "/bin/sh");
      store.WriteText(name, "sCommand Line",
                      "-c 'echo " + name + " $VX_DUE_TIME >> " + DueFile() + "'");
      for (const auto& [value, text] : values) store.WriteText(name, value, text);
    }
  }

  std::string DueFile() const { return homes_[0]->File("due.txt"); }

  std::optional<Leader> CurrentLeader() {
    std::string error;
    PGconn* conn = PgConnect(server_->ConnectionString(database_), "", "test", {}, &error);
    if (conn == nullptr) return std::nullopt;
    PgResult result(PQexec(conn,
                           "SELECT convert_from(host, 'UTF8'), epoch::text, "
                           "coalesce(alive_ms, 0)::text FROM vx_cluster_epochs"));
    std::optional<Leader> leader;
    if (PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) == 1) {
      leader = Leader{PQgetvalue(result.get(), 0, 0), std::stoll(PQgetvalue(result.get(), 0, 1)),
                      std::stoll(PQgetvalue(result.get(), 0, 2))};
    }
    PQfinish(conn);
    return leader;
  }

  int IndexOf(const std::string& host) const {
    for (size_t i = 0; i < homes_.size(); ++i) {
      if (Host(static_cast<int>(i)) == host) return static_cast<int>(i);
    }
    return -1;
  }

  // Waits for a leader of an epoch after `after` that has made a pass since
  // it took over; nullopt on timeout.
  std::optional<Leader> WaitForLeader(int64_t after, int timeout_ms) {
    std::optional<Leader> found;
    std::optional<int64_t> first_stamp;
    WaitUntil(
        [&] {
          std::optional<Leader> now = CurrentLeader();
          if (!now || now->epoch <= after) return false;
          if (!first_stamp || found->epoch != now->epoch) first_stamp = now->alive_ms;
          found = now;
          // The stamp of the takeover itself, then that of its first pass.
          return now->alive_ms > *first_stamp;
        },
        timeout_ms);
    if (found && first_stamp && found->alive_ms > *first_stamp) return found;
    return std::nullopt;
  }

  std::string Logs() const {
    std::string text;
    for (size_t i = 0; i < homes_.size(); ++i) {
      text += "--- " + Host(static_cast<int>(i)) + "\n" +
              ReadWholeFile(homes_[i]->File("log/vxrun.log"));
      if (services_[i]) text += services_[i]->Stderr();
    }
    return text;
  }

  PostgresServer* server_ = nullptr;
  std::string database_;
  StoreConfig config_;
  std::vector<std::unique_ptr<TempDir>> homes_;
  std::vector<std::unique_ptr<ChildProcess>> services_;
};

// A stretch in which the group had no leader able to start: from the signal
// to the new leader's first pass.
struct Window {
  int64_t from_ms;
  int64_t to_ms;
};

TEST_F(GroupTest, KilledOrStoppedLeadersHandOverWithoutAnyDueTimeTwiceOrLostOutsideATakeover) {
  AddHomes(3);
  // Due times from a little after the services are up, as this machine's clock says.
  LocalDateTime first = SystemClock().Now().PlusMilliseconds(8'000);
  first.millisecond = 0;
  constexpr int kListed = 50;
  constexpr int kListedEveryS = 3;
  constexpr int kFixed = 20;
  constexpr int kFixedEveryS = 7;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> jobs;
  jobs["Every2"] = {{"iCustomTimeType", "6"}, {"iCustomTimeHourMin", "2"}};
  std::vector<std::pair<std::string, std::string>> listed = {{"iCustomTimeType", "2"}};
  std::vector<int64_t> scheduled;
  for (int n = 0; n < kListed; ++n) {
    LocalDateTime at = first.PlusMilliseconds(int64_t{n} * kListedEveryS * 1000);
    listed.emplace_back("sCustomTime" + std::to_string(n), ClockText(at));
    scheduled.push_back(WallMilliseconds(at));
  }
  jobs["Listed"] = listed;
  // Fixed times may start late within a minute: a takeover catches them up.
  std::map<std::string, int64_t> fixed_due;
  for (int n = 0; n < kFixed; ++n) {
    LocalDateTime at = first.PlusMilliseconds(int64_t{n} * kFixedEveryS * 1000 + 1000);
    std::string name = "Fixed" + std::to_string(n);
    jobs[name] = {{"iHour", std::to_string(at.hour)},
                  {"iMin", std::to_string(at.minute)},
                  {"iSec", std::to_string(at.second)},
                  {"iRunLate", "1"}};
    fixed_due[name] = WallMilliseconds(at);
  }
  WriteJobs(jobs);
  int64_t began_ms = NowMs();
  for (int i = 0; i < 3; ++i) StartService(i);

  std::optional<Leader> leader = WaitForLeader(0, 30'000);
  ASSERT_TRUE(leader) << Logs();
  // Until the first leader's first pass nobody could start anything.
  std::vector<Window> windows = {{began_ms, NowMs()}};
  for (int round = 0; round < 20; ++round) {
    // The leader leads for a while, a different while each time.
    WaitUntil([] { return false; }, 1'500 + (round % 4) * 700);
    int index = IndexOf(leader->host);
    ASSERT_GE(index, 0) << leader->host;
    bool stop = round % 2 == 1;
    int64_t from_ms = NowMs();
    services_[index]->Signal(stop ? SIGSTOP : SIGKILL);
    std::optional<Leader> next = WaitForLeader(leader->epoch, 30'000);
    ASSERT_TRUE(next) << "round " << round << "\n" << Logs();
    EXPECT_NE(next->host, leader->host);
    windows.push_back({from_ms, NowMs()});
    if (stop) {
      services_[index]->Signal(SIGCONT);
    } else {
      ASSERT_EQ(services_[index]->Wait(20'000), 128 + SIGKILL);
      StartService(index);
    }
    leader = next;
  }
  WaitUntil([] { return false; }, 3'000);
  int64_t end_ms = NowMs();
  for (auto& service : services_) service->Signal(SIGTERM);
  for (auto& service : services_) EXPECT_EQ(service->Wait(30'000), 0) << service->Stderr();

  // What the programs recorded: "<job> <due time>" per start.
  std::map<std::string, int> starts;
  std::map<std::string, std::vector<std::string>> due_by_job;
  std::istringstream lines(ReadWholeFile(DueFile()));
  for (std::string line; std::getline(lines, line);) {
    ++starts[line];
    due_by_job[line.substr(0, line.find(' '))].push_back(line.substr(line.find(' ') + 1));
  }
  for (const auto& [line, count] : starts) EXPECT_EQ(count, 1) << line << "\n" << Logs();

  // A due time without a start lies in a takeover window (a second's
  // margin each side for the pass it fell in).
  auto in_window = [&](int64_t from, int64_t to) {
    return std::any_of(windows.begin(), windows.end(), [&](const Window& w) {
      return from >= w.from_ms - 2'000 && to <= w.to_ms + 1'000;
    });
  };
  auto started = [&](const std::string& job, int64_t due_ms) {
    return starts.contains(job + " " + IsoTimeText(FromWallMilliseconds(due_ms)));
  };
  int missed = 0;
  for (int64_t due_ms : scheduled) {
    if (due_ms > end_ms - 2'000 || started("Listed", due_ms)) continue;
    ++missed;
    EXPECT_TRUE(in_window(due_ms, due_ms))
        << "Listed " << IsoTimeText(FromWallMilliseconds(due_ms));
  }
  int caught_up = 0;
  for (const auto& [job, due_ms] : fixed_due) {
    if (due_ms > end_ms - 2'000) continue;
    if (started(job, due_ms)) {
      caught_up += in_window(due_ms, due_ms) ? 1 : 0;
      continue;
    }
    ++missed;
    EXPECT_TRUE(in_window(due_ms, due_ms))
        << job << " " << IsoTimeText(FromWallMilliseconds(due_ms));
  }
  // The every-2-seconds job: a gap longer than its interval and a pass is a takeover's.
  std::vector<std::string> every = due_by_job["Every2"];
  std::sort(every.begin(), every.end());
  ASSERT_GT(every.size(), 20u) << Logs();
  for (size_t n = 1; n < every.size(); ++n) {
    int64_t from = DueMs(every[n - 1]);
    int64_t to = DueMs(every[n]);
    if (to - from <= 3'000) continue;
    EXPECT_TRUE(in_window(from + 2'000, to - 3'000))
        << "Every2 " << every[n - 1] << " to " << every[n];
  }
  std::printf("%zu takeovers; %d due times missed inside them, %d caught up late\n", windows.size(),
              missed, caught_up);
}

TEST_F(GroupTest, AStandbyStartsNothingAndAnswersTheMailboxWithStandby) {
  AddHomes(1);
  WriteJobs({{"Every1", {{"iCustomTimeType", "6"}, {"iCustomTimeHourMin", "1"}}}});
  {
    HiveSet hives(homes_[0]->path());
    StoreSource source{false, "", Hive::kLocalMachine, &hives};
    TBrellRegIniFile(source, kRootKey).WriteText("Config", "bAllowSvcAPIInterface", "1");
  }
  // The test holds the group's lock, as an active service on another machine
  // that takes no commands would.
  LeaderLock other(server_->ConnectionString(database_), "", "Default", 60'000);
  ASSERT_TRUE(other.TryAcquire()) << other.last_error();
  StartService(0);
  std::string log_path = homes_[0]->File("log/vxrun.log");
  ASSERT_TRUE(WaitUntil(
      [&] {
        return ReadWholeFile(log_path).find("standby of job group Default") != std::string::npos;
      },
      30'000))
      << Logs();
  std::string out, err;
  EXPECT_EQ(RunVxctl(homes_[0]->path(), {"service", "log", "--timeout", "30", "hello"}, &out, &err),
            1)
      << out << err;
  EXPECT_THAT(err, HasSubstr("standby")) << Logs();
  EXPECT_EQ(ReadWholeFile(DueFile()), "") << "a standby starts nothing";

  other.Release();
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(DueFile()) != ""; }, 30'000))
      << "the lock free, the standby takes over and starts\n"
      << Logs();
  EXPECT_THAT(ReadWholeFile(log_path),
              HasSubstr("Took over job group Default on host host-0, epoch 1"));
  services_[0]->Signal(SIGTERM);
  EXPECT_EQ(services_[0]->Wait(30'000), 0) << services_[0]->Stderr();
}

TEST_F(GroupTest, AStalledLeaderWokenAfterTheTakeoverStartsNothing) {
  AddHomes(2);
  WriteJobs({{"Every1", {{"iCustomTimeType", "6"}, {"iCustomTimeHourMin", "1"}}}});
  StartService(0);
  std::optional<Leader> leader = WaitForLeader(0, 30'000);
  ASSERT_TRUE(leader) << Logs();
  ASSERT_EQ(leader->host, "host-0");
  StartService(1);
  // The leader has started its job at least once.
  ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(DueFile()) != ""; }, 30'000)) << Logs();
  services_[0]->Signal(SIGSTOP);
  std::optional<Leader> next = WaitForLeader(leader->epoch, 30'000);
  ASSERT_TRUE(next) << Logs();
  EXPECT_EQ(next->host, "host-1");
  std::string runs_folder = homes_[0]->File("runs/Every1");
  auto runs_of_the_old_leader = [&] {
    std::error_code ignored;
    auto entries = std::filesystem::directory_iterator(runs_folder, ignored);
    return std::distance(begin(entries), end(entries));
  };
  auto before = runs_of_the_old_leader();
  services_[0]->Signal(SIGCONT);
  std::string log_path = homes_[0]->File("log/vxrun.log");
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadWholeFile(log_path).find("Stepped down") != std::string::npos; }, 30'000))
      << Logs();
  // Three more of the job's seconds, started by the new leader with the old one awake.
  auto lines = [&] {
    std::string text = ReadWholeFile(DueFile());
    return std::count(text.begin(), text.end(), '\n');
  };
  auto started = lines();
  ASSERT_TRUE(WaitUntil([&] { return lines() >= started + 3; }, 30'000)) << Logs();
  EXPECT_EQ(runs_of_the_old_leader(), before) << Logs();
  for (auto& service : services_) service->Signal(SIGTERM);
  for (auto& service : services_) EXPECT_EQ(service->Wait(30'000), 0) << service->Stderr();
}

}  // namespace
}  // namespace vx
