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

#include "logs/run_paths.h"
#include "platform/clock.h"
#include "platform/hive_set.h"
#include "platform/iso_time.h"
#include "platform/leader_lock.h"
#include "platform/run_history_database.h"
#include "platform/tick_timer.h"
#include "store/brell_reg_ini_file.h"
#include "testing/child_process.h"
#include "testing/postgres_server.h"
#include "testing/service_group.h"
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

// A group of services on a fresh database of the test's server.
class GroupTest : public ::testing::Test {
 protected:
  void SetUp() override { VX_NEED_POSTGRES_DATABASE(server_, database_); }
  void MakeGroup(int count) {
    group_ = std::make_unique<ServiceGroup>(server_, database_, count, VXSVC_PATH);
    ASSERT_TRUE(group_->ok()) << group_->error();
  }

  PostgresServer* server_ = nullptr;
  std::string database_;
  std::unique_ptr<ServiceGroup> group_;
};

// A stretch in which the group had no leader able to start: from the signal
// to the new leader's first pass.
struct Window {
  int64_t from_ms;
  int64_t to_ms;
};

TEST_F(GroupTest, KilledOrStoppedLeadersHandOverWithoutAnyDueTimeTwiceOrLostOutsideATakeover) {
  MakeGroup(3);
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
  group_->WriteJobs(jobs);
  int64_t began_ms = NowMs();
  for (int i = 0; i < 3; ++i) group_->Start(i);

  std::optional<GroupLeader> leader = group_->WaitForLeader(0, 30'000);
  ASSERT_TRUE(leader) << group_->Logs();
  // Until the first leader's first pass nobody could start anything.
  std::vector<Window> windows = {{began_ms, NowMs()}};
  for (int round = 0; round < 20; ++round) {
    // The leader leads for a while, a different while each time.
    WaitUntil([] { return false; }, 1'500 + (round % 4) * 700);
    int index = group_->IndexOf(leader->host);
    ASSERT_GE(index, 0) << leader->host;
    bool stop = round % 2 == 1;
    int64_t from_ms = NowMs();
    group_->Service(index).Signal(stop ? SIGSTOP : SIGKILL);
    std::optional<GroupLeader> next = group_->WaitForLeader(leader->epoch, 30'000);
    ASSERT_TRUE(next) << "round " << round << "\n" << group_->Logs();
    EXPECT_NE(next->host, leader->host);
    windows.push_back({from_ms, NowMs()});
    if (stop) {
      group_->Service(index).Signal(SIGCONT);
    } else {
      ASSERT_EQ(group_->Service(index).Wait(20'000), 128 + SIGKILL);
      group_->Start(index);
    }
    leader = next;
  }
  WaitUntil([] { return false; }, 3'000);
  int64_t end_ms = NowMs();
  for (int i = 0; i < group_->size(); ++i) group_->Service(i).Signal(SIGTERM);
  for (int i = 0; i < group_->size(); ++i) {
    EXPECT_EQ(group_->Service(i).Wait(30'000), 0) << group_->Service(i).Stderr();
  }

  // What the programs recorded: "<job> <due time>" per start.
  std::map<std::string, int> starts;
  std::map<std::string, std::vector<std::string>> due_by_job;
  std::istringstream lines(ReadWholeFile(group_->DueFile()));
  for (std::string line; std::getline(lines, line);) {
    ++starts[line];
    due_by_job[line.substr(0, line.find(' '))].push_back(line.substr(line.find(' ') + 1));
  }
  for (const auto& [line, count] : starts) EXPECT_EQ(count, 1) << line << "\n" << group_->Logs();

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
  int started_inside = 0;
  for (const auto& [job, due_ms] : fixed_due) {
    if (due_ms > end_ms - 2'000) continue;
    if (started(job, due_ms)) {
      started_inside += in_window(due_ms, due_ms) ? 1 : 0;
      continue;
    }
    ++missed;
    EXPECT_TRUE(in_window(due_ms, due_ms))
        << job << " " << IsoTimeText(FromWallMilliseconds(due_ms));
  }
  // The every-2-seconds job: a gap longer than its interval and a pass is a takeover's.
  std::vector<std::string> every = due_by_job["Every2"];
  std::sort(every.begin(), every.end());
  ASSERT_GT(every.size(), 20u) << group_->Logs();
  for (size_t n = 1; n < every.size(); ++n) {
    int64_t from = DueMs(every[n - 1]);
    int64_t to = DueMs(every[n]);
    if (to - from <= 3'000) continue;
    EXPECT_TRUE(in_window(from + 2'000, to - 3'000))
        << "Every2 " << every[n - 1] << " to " << every[n];
  }
  // The new leaders' histories: the due times of the gaps that nobody
  // started are missed by "takeover"; a listed time that was started is not
  // among them (the ledger showed it claimed).
  int takeover_rows = 0;
  for (int i = 0; i < group_->size(); ++i) {
    std::string error;
    std::unique_ptr<RunHistoryDatabase> history =
        RunHistoryDatabase::Open(RunHistoryPath(group_->Home(i)), false, &error);
    ASSERT_NE(history, nullptr) << error;
    for (const RunRow& row : history->Missed(0, 10'000)) {
      EXPECT_EQ(row.reason, "takeover") << row.job << " " << row.due_ms;
      takeover_rows += row.reason == "takeover" ? 1 : 0;
      if (row.job == "Listed") {
        EXPECT_FALSE(started("Listed", row.due_ms))
            << "missed and started: " << IsoTimeText(FromWallMilliseconds(row.due_ms));
      }
    }
  }
  EXPECT_GT(takeover_rows, 0);
  std::printf(
      "%zu takeovers; %d due times missed inside them, %d inside them started all the same\n",
      windows.size() - 1, missed, started_inside);
}

TEST_F(GroupTest, AStandbyStartsNothingAndAnswersTheMailboxWithStandby) {
  MakeGroup(1);
  group_->WriteJobs({{"Every1", {{"iCustomTimeType", "6"}, {"iCustomTimeHourMin", "1"}}}});
  {
    HiveSet hives(group_->Home(0));
    StoreSource source{false, "", Hive::kLocalMachine, &hives};
    TBrellRegIniFile(source, kRootKey).WriteText("Config", "bAllowSvcAPIInterface", "1");
  }
  // The test holds the group's lock, as an active service on another machine
  // that takes no commands would.
  LeaderLock other(server_->ConnectionString(database_), "", "Default", 60'000);
  ASSERT_TRUE(other.TryAcquire()) << other.last_error();
  group_->Start(0);
  std::string log_path = group_->Home(0) + "/log/vxrun.log";
  ASSERT_TRUE(WaitUntil(
      [&] {
        return ReadWholeFile(log_path).find("standby of job group Default") != std::string::npos;
      },
      30'000))
      << group_->Logs();
  std::string out, err;
  EXPECT_EQ(RunVxctl(group_->Home(0), {"service", "log", "--timeout", "30", "hello"}, &out, &err),
            1)
      << out << err;
  EXPECT_THAT(err, HasSubstr("standby")) << group_->Logs();
  EXPECT_EQ(ReadWholeFile(group_->DueFile()), "") << "a standby starts nothing";

  other.Release();
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(group_->DueFile()) != ""; }, 30'000))
      << "the lock free, the standby takes over and starts\n"
      << group_->Logs();
  EXPECT_THAT(ReadWholeFile(log_path),
              HasSubstr("Took over job group Default on host host-0, epoch 1"));
  group_->Service(0).Signal(SIGTERM);
  EXPECT_EQ(group_->Service(0).Wait(30'000), 0) << group_->Service(0).Stderr();
}

TEST_F(GroupTest, AStalledLeaderWokenAfterTheTakeoverStartsNothing) {
  MakeGroup(2);
  group_->WriteJobs({{"Every1", {{"iCustomTimeType", "6"}, {"iCustomTimeHourMin", "1"}}}});
  group_->Start(0);
  std::optional<GroupLeader> leader = group_->WaitForLeader(0, 30'000);
  ASSERT_TRUE(leader) << group_->Logs();
  ASSERT_EQ(leader->host, "host-0");
  group_->Start(1);
  // The leader has started its job at least once.
  ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(group_->DueFile()) != ""; }, 30'000))
      << group_->Logs();
  group_->Service(0).Signal(SIGSTOP);
  std::optional<GroupLeader> next = group_->WaitForLeader(leader->epoch, 30'000);
  ASSERT_TRUE(next) << group_->Logs();
  EXPECT_EQ(next->host, "host-1");
  std::string runs_folder = group_->Home(0) + "/runs/Every1";
  auto runs_of_the_old_leader = [&] {
    std::error_code ignored;
    auto entries = std::filesystem::directory_iterator(runs_folder, ignored);
    return std::distance(begin(entries), end(entries));
  };
  auto before = runs_of_the_old_leader();
  group_->Service(0).Signal(SIGCONT);
  std::string log_path = group_->Home(0) + "/log/vxrun.log";
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadWholeFile(log_path).find("Stepped down") != std::string::npos; }, 30'000))
      << group_->Logs();
  // Three more of the job's seconds, started by the new leader with the old one awake.
  auto lines = [&] {
    std::string text = ReadWholeFile(group_->DueFile());
    return std::count(text.begin(), text.end(), '\n');
  };
  auto started = lines();
  ASSERT_TRUE(WaitUntil([&] { return lines() >= started + 3; }, 30'000)) << group_->Logs();
  EXPECT_EQ(runs_of_the_old_leader(), before) << group_->Logs();
  // Each says what it does now.
  EXPECT_TRUE(
      WaitUntil([&] { return group_->Members() == "host-1 active 2, host-0 standby 2"; }, 10'000))
      << group_->Members();
  for (int i = 0; i < group_->size(); ++i) group_->Service(i).Signal(SIGTERM);
  for (int i = 0; i < group_->size(); ++i) {
    EXPECT_EQ(group_->Service(i).Wait(30'000), 0) << group_->Service(i).Stderr();
  }
}

}  // namespace
}  // namespace vx
