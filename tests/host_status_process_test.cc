// What each host of the group does, as the real vxctl shows it: the one local
// vxsvc of a home of its own, and the members of a group on a shared store.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "testing/child_process.h"
#include "testing/shared_store_home.h"
#include "testing/temp_dir.h"
#include "tests/run_vxctl.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Asks as host south, so the answer doesn't depend on the real machine's name. A nonzero exit is a
// nonfatal failure that shows stderr, and the output is returned anyway. Inside a polling wait
// this means that one failed call fails the test, even if a later poll finds its text.
std::string StatusOf(const std::string& home, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"service", "status", "--host-name", "south"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::string out, err;
  EXPECT_EQ(RunVxctl(home, args, &out, &err), 0) << err;
  return out;
}

TEST(HostStatusProcessTest, AHomeOfItsOwnShowsItsServiceActiveWhileItRuns) {
  TempDir home;
  ChildProcess service({VXSVC_PATH, "--home", home.path()});
  ASSERT_TRUE(WaitUntil(
      [&] {
        // The newlines at both ends make this match a complete line.
        return StatusOf(home.path()).find("\nhost south: active (this machine)\n") !=
               std::string::npos;
      },
      20'000))
      << StatusOf(home.path()) << service.Stderr();
  nlohmann::json json = nlohmann::json::parse(StatusOf(home.path(), {"--json"}));
  // An assertion, because the lines below index the first element.
  ASSERT_EQ(json["hosts"].size(), 1u);
  EXPECT_EQ(json["hosts"][0]["role"], "active");
  // A home of its own gives no last-seen time, unlike the shared store in the next test, where it
  // is a number.
  EXPECT_TRUE(json["hosts"][0]["lastSeenMs"].is_null());
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0) << service.Stderr();
  // Asked only after the process has exited, so the same host must now read as stopped.
  EXPECT_THAT(StatusOf(home.path()), HasSubstr("\nhost south: stopped (this machine)\n"));
}

// This test starts no vxsvc: the members are announced straight into the shared store, which makes
// their roles, pids and epochs fixed input.
TEST(HostStatusProcessTest, ASharedStoreShowsEveryMemberOfTheGroup) {
  PostgresServer* server = nullptr;
  VX_NEED_POSTGRES_SERVER(server);
  std::string error;
  TempDir home;
  SharedStoreHome shared;
  ASSERT_TRUE(shared.Make(server, home.path(), &error)) << error;
  ASSERT_TRUE(shared.Announce("Default",
                              {{.host = "north", .pid = 101, .role = "active", .epoch = 5},
                               {.host = "south", .pid = 102, .role = "standby", .epoch = 5},
                               {.host = "west", .pid = 103, .role = "standby", .epoch = 4}},
                              &error))
      << error;
  // Makes west's last sign of life 20 seconds old, so that it alone is shown as gone.
  ASSERT_TRUE(shared.Silence("west", "20 seconds", &error)) << error;

  std::string text = StatusOf(home.path());
  const std::string kTime = "[0-9-]{10} [0-9:]{8} [ap]m";
  // MatchesRegex has to match the entire text, hence the open patterns at both ends. West may read
  // 20.0 to 29.9 seconds, which leaves about ten seconds for a slow run.
  EXPECT_THAT(text, MatchesRegex("(.|\n)*\ngroup: Default\n"
                                 "host north: active, epoch 5, since " +
                                 kTime +
                                 ", last seen [0-9.]+ s ago\n"
                                 "host south: standby, epoch 5, since " +
                                 kTime +
                                 ", last seen [0-9.]+ s ago \\(this machine\\)\n"
                                 "host west: standby, epoch 4, since " +
                                 kTime + ", gone, last seen 2[0-9]\\.[0-9] s ago\n(.|\n)*"));

  nlohmann::json json = nlohmann::json::parse(StatusOf(home.path(), {"--json"}));
  EXPECT_EQ(json["hostsError"], "");
  nlohmann::json hosts = json["hosts"];
  // The order is that of the text form, so index 1 is south, the asking host.
  ASSERT_EQ(hosts.size(), 3u);
  EXPECT_EQ(hosts[0]["host"], "north");
  EXPECT_EQ(hosts[0]["pid"], 101);
  EXPECT_EQ(hosts[1]["own"], true);
  EXPECT_EQ(hosts[2]["gone"], true);
  // Only a lower bound, since time goes on between the silencing and this query.
  EXPECT_GE(hosts[2]["lastSeenMs"].get<int64_t>(), 20'000);
}

}  // namespace
}  // namespace vx
