/*
 * Tests reading and showing the hosts of a group, first on a plain temporary home and then on one
 * whose store is on a PostgreSQL server. The shared tests put members into the table through
 * SharedStoreHome, read them back with ReadServiceHosts and check the rows, the text lines and the
 * JSON against each other. The last one points the home at a port without a server to see the
 * error reported.
 */
#include "ctl/service_hosts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/store_config.h"
#include "testing/shared_store_home.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

std::string Lines(const ServiceHosts& hosts) {
  std::ostringstream out;
  WriteHostLines(hosts, out);
  return out.str();
}

TEST(ServiceHostsTest, AHomeOfItsOwnShowsThisMachineAloneActiveWhileItsServiceRuns) {
  TempDir home;
  // The same home serves both cases; only the service_runs argument differs, so it alone decides
  // between "active" and "stopped".
  struct Case {
    bool runs;
    const char* line;
    bool leads;
  } cases[] = {{true, "host alpha: active (this machine)\n", true},
               {false, "host alpha: stopped (this machine)\n", false}};
  for (const Case& c : cases) {
    ServiceHosts hosts = ReadServiceHosts(home.path(), "Default", c.runs, "alpha");
    EXPECT_FALSE(hosts.shared);
    // An ASSERT, as the lines after it index the first host.
    ASSERT_EQ(hosts.hosts.size(), 1u);
    EXPECT_EQ(LeadsGroup(hosts.hosts[0]), c.leads);
    EXPECT_EQ(Lines(hosts), c.line);
    nlohmann::json json = HostsJson(hosts);
    EXPECT_TRUE(json[0]["lastSeenMs"].is_null());
    EXPECT_EQ(json[0]["own"], true);
  }
}

class SharedHostsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PostgresServer* server = nullptr;
    VX_NEED_POSTGRES_SERVER(server);
    std::string error;
    ASSERT_TRUE(shared_.Make(server, home_.path(), &error)) << error;
  }

  // Declared before shared_ and so destroyed after it: the directory outlives the store that was
  // made in it.
  TempDir home_;
  SharedStoreHome shared_;
};

TEST_F(SharedHostsTest, EveryMemberShowsWithTheActiveFirstAndTheGoneLast) {
  // An empty table is not an error: the home counts as shared and the text says that nobody has
  // announced itself.
  EXPECT_EQ(Lines(ReadServiceHosts(home_.path(), "Default", false, "beta")),
            "hosts: none has announced itself yet\n");
  std::string error;
  // Announced in an order other than the expected one (gamma, alpha, beta against beta, alpha,
  // gamma), so the checks below cannot pass by mere insertion order. Two members say "active", and
  // only the one still seen may lead.
  ASSERT_TRUE(shared_.Announce("Default",
                               {{.host = "gamma", .pid = 30, .role = "active", .epoch = 3},
                                {.host = "alpha", .pid = 10, .role = "standby", .epoch = 4},
                                {.host = "beta", .pid = 20, .role = "active", .epoch = 4}},
                               &error))
      << error;
  // gamma stopped announcing itself half a minute ago.
  ASSERT_TRUE(shared_.Silence("gamma", "30 seconds", &error)) << error;

  // Whether the local service runs does not matter on a shared store: the table says.
  ServiceHosts hosts = ReadServiceHosts(home_.path(), "Default", false, "beta");
  EXPECT_TRUE(hosts.shared);
  EXPECT_EQ(hosts.error, "");
  ASSERT_EQ(hosts.hosts.size(), 3u);
  EXPECT_EQ(hosts.hosts[0].host, "beta");
  EXPECT_TRUE(hosts.hosts[0].own);
  EXPECT_TRUE(LeadsGroup(hosts.hosts[0]));
  EXPECT_EQ(hosts.hosts[1].host, "alpha");
  EXPECT_FALSE(LeadsGroup(hosts.hosts[1]));
  EXPECT_EQ(hosts.hosts[2].host, "gamma");
  EXPECT_TRUE(hosts.hosts[2].gone);
  EXPECT_FALSE(LeadsGroup(hosts.hosts[2])) << "a gone active leads nothing";

  std::string lines = Lines(hosts);
  // Only the shape of the time is checked, as its value depends on when the test runs.
  const char* kTime = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [ap]m";
  // MatchesRegex has to match the whole text, so an extra line would fail too. The ages leave room
  // for a slow machine: up to 9.9 s for the live hosts, and 30.0 to 39.9 s for gamma.
  EXPECT_THAT(lines, MatchesRegex(std::string("host beta: active, epoch 4, since ") + kTime +
                                  ", last seen [0-9]\\.[0-9] s ago \\(this machine\\)\n"
                                  "host alpha: standby, epoch 4, since " +
                                  kTime +
                                  ", last seen [0-9]\\.[0-9] s ago\n"
                                  "host gamma: active, epoch 3, since " +
                                  kTime + ", gone, last seen 3[0-9]\\.[0-9] s ago\n"));

  nlohmann::json json = HostsJson(hosts);
  EXPECT_EQ(json[0]["host"], "beta");
  EXPECT_EQ(json[0]["pid"], 20);
  EXPECT_EQ(json[2]["gone"], true);
  // Only a lower bound, since the age goes on growing after Silence has set it back.
  EXPECT_GE(json[2]["lastSeenMs"].get<int64_t>(), 30'000);
  EXPECT_EQ(json[1]["own"], false);

  EXPECT_TRUE(ReadServiceHosts(home_.path(), "Other", false, "beta").hosts.empty())
      << "another group's members are not this group's";
}

TEST_F(SharedHostsTest, AServerThatDoesNotAnswerIsSaid) {
  // Port 1 of this machine: nothing listens there.
  StoreConfig config{StoreConfig::Backend::kPostgresql, "postgresql://vantorix@127.0.0.1:1/none",
                     ""};
  std::string error;
  // Replaces the working configuration from SetUp. It can still be read, so the failure comes from
  // asking the server for its members.
  ASSERT_TRUE(WriteStoreConfig(home_.path(), config, &error)) << error;
  // The service is said to run, yet no host is listed: a shared home does not fall back to the
  // local row when its server is silent.
  ServiceHosts hosts = ReadServiceHosts(home_.path(), "Default", true, "beta");
  EXPECT_TRUE(hosts.hosts.empty());
  EXPECT_NE(hosts.error, "");
  EXPECT_THAT(Lines(hosts), HasSubstr("hosts: not read: "));
}

}  // namespace
}  // namespace vx
