/*
 * Tests the member table on a real PostgreSQL server: what an announcement stores, how a read
 * orders and ages the rows, and when old rows go. The fixture gives each test a database of its
 * own, so rows of one test cannot reach another. Tests about elapsed time shift the stored times
 * with Age instead of sleeping. Age has to follow the announcement it alters, since a new
 * announcement stamps the row again. Expected times come from the server too, so the clock of the
 * machine running the tests does not matter.
 */
#include "platform/cluster_members.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/postgres_connection.h"
#include "testing/postgres_server.h"

namespace vx {
namespace {

class ClusterMembersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_NEED_POSTGRES_SERVER(server_);
    std::string error;
    database_ = server_->NewDatabase(&error);
    ASSERT_FALSE(database_.empty()) << error;
    conn_ = Connect();
    ASSERT_NE(conn_, nullptr);
  }
  // Runs even when an ASSERT ended SetUp early; PQfinish accepts the null that conn_ starts with.
  void TearDown() override { PQfinish(conn_); }

  // Opens a separate connection on each call. ASSERT works only in functions returning void, so a
  // failure is recorded with EXPECT and the caller has to check for null itself.
  PGconn* Connect() {
    std::string error;
    PGconn* conn = PgConnect(server_->ConnectionString(database_), "", "test", {}, &error);
    EXPECT_NE(conn, nullptr) << error;
    return conn;
  }
  // A failed ASSERT leaves only this helper: the failure is recorded, but the test body goes on
  // after the call.
  void Announce(const std::string& group, const std::string& host, int pid, const std::string& role,
                int64_t epoch = 1) {
    std::string error;
    ClusterMember me{.host = host, .pid = pid, .role = role, .epoch = epoch};
    ASSERT_TRUE(AnnounceMember(conn_, group, me, &error)) << error;
  }
  std::vector<ClusterMember> Read(const std::string& group) {
    std::vector<ClusterMember> members;
    std::string error;
    EXPECT_TRUE(ReadMembers(conn_, group, &members, &error)) << error;
    return members;
  }
  // Moves a member's times into the past on the server, as if that much time had gone by.
  void Age(const std::string& host, const std::string& since, const std::string& seen) {
    std::string error;
    // The row is matched by host alone, so a host announced in several groups is aged in all of
    // them at once.
    ASSERT_TRUE(server_->Run("UPDATE vx_cluster_members SET since = now() - interval '" + since +
                                 "', seen = now() - interval '" + seen + "' WHERE host = '" + host +
                                 "'",
                             &error, database_))
        << error;
  }
  // Whole seconds, rounded down. Time passes between an announcement and this query, so callers
  // compare with a leeway of 5 seconds.
  int64_t ServerNow() {
    PgResult now(PQexec(conn_, "SELECT floor(extract(epoch FROM now()))::bigint"));
    return std::strtoll(PQgetvalue(now.get(), 0, 0), nullptr, 10);
  }

  // Used but never freed by the fixture.
  PostgresServer* server_ = nullptr;
  std::string database_;
  PGconn* conn_ = nullptr;
};

TEST_F(ClusterMembersTest, NoMembersBeforeTheFirstAnnouncement) {
  EXPECT_TRUE(Read("group").empty());
}

TEST_F(ClusterMembersTest, TheActiveComesFirstAndEveryFieldIsKept) {
  // Announced neither in name order nor with the active first, so the expected order gamma, alpha,
  // beta can only come from the read.
  Announce("group", "beta", 20, "standby", 3);
  Announce("group", "gamma", 30, "active", 3);
  Announce("group", "alpha", 10, "standby", 3);
  std::vector<ClusterMember> members = Read("group");
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].host, "gamma");
  EXPECT_EQ(members[0].role, "active");
  EXPECT_EQ(members[0].pid, 30);
  EXPECT_EQ(members[0].epoch, 3);
  EXPECT_EQ(members[1].host, "alpha");
  EXPECT_EQ(members[2].host, "beta");
  int64_t now = ServerNow();
  for (const ClusterMember& member : members) {
    // The clock is read after the announcements and needs leeway, while since and seen of a first
    // announcement take the same now() and must be equal exactly.
    EXPECT_NEAR(member.seen, now, 5) << member.host;
    EXPECT_EQ(member.since, member.seen) << member.host;
    EXPECT_FALSE(member.gone) << member.host;
  }
}

TEST_F(ClusterMembersTest, SinceStaysWhileTheRoleStaysAndMovesWithIt) {
  struct Case {
    const char* what;
    int pid;
    const char* role;
    const char* seen_before;
    bool since_kept;
  };
  // Each row is the second announcement, made after pid 7 announced itself as standby. Only the
  // last one lets more than kMemberGoneMs pass: 1 minute is 60,000 ms against 10,000.
  const Case cases[] = {
      {"the same process announcing the same role", 7, "standby", "1 second", true},
      {"a new epoch in the same role", 7, "standby", "1 second", true},
      {"the role changing", 7, "active", "1 second", false},
      {"a restarted process", 8, "standby", "1 second", false},
      {"a member back after being gone", 7, "standby", "1 minute", false},
  };
  // Grows with every second announcement and is carried into the next case, so the cases that keep
  // since also show that a higher epoch alone does not restart it.
  int64_t epoch = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings the one row back to pid 7 and standby, whatever the case before left in it. Age then
    // makes since an hour old, so a kept value cannot be mistaken for a fresh one.
    Announce("group", "host", 7, "standby", epoch);
    Age("host", "1 hour", c.seen_before);
    int64_t hour_ago = ServerNow() - 3600;
    Announce("group", "host", c.pid, c.role, ++epoch);
    std::vector<ClusterMember> members = Read("group");
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].role, c.role);
    EXPECT_EQ(members[0].pid, c.pid);
    EXPECT_EQ(members[0].epoch, epoch);
    if (c.since_kept) {
      EXPECT_NEAR(members[0].since, hour_ago, 5);
    } else {
      EXPECT_EQ(members[0].since, members[0].seen);
    }
    EXPECT_NEAR(members[0].seen, ServerNow(), 5);
  }
}

TEST_F(ClusterMembersTest, TheAgeComesFromTheServerClock) {
  Announce("group", "fresh", 1, "active");
  Announce("group", "late", 2, "standby");
  Announce("group", "old", 3, "active");
  // 9 seconds is 9,000 ms, still within the limit of 10,000, so this member counts as live; the 30
  // seconds of the next one are past it.
  Age("late", "1 hour", "9 seconds");
  Age("old", "1 hour", "30 seconds");
  std::vector<ClusterMember> members = Read("group");
  ASSERT_EQ(members.size(), 3u);
  // A member gone goes to the end, even one that was active.
  EXPECT_EQ(members[0].host, "fresh");
  EXPECT_LT(members[0].seen_age_ms, 5'000);
  EXPECT_FALSE(members[0].gone);
  EXPECT_EQ(members[1].host, "late");
  EXPECT_GE(members[1].seen_age_ms, 9'000);
  EXPECT_LT(members[1].seen_age_ms, 14'000);
  EXPECT_FALSE(members[1].gone);
  EXPECT_EQ(members[2].host, "old");
  EXPECT_GE(members[2].seen_age_ms, 30'000);
  EXPECT_TRUE(members[2].gone);
}

TEST_F(ClusterMembersTest, GroupsAreKeptApart) {
  // The same host name announces itself in two groups with different pids. If rows were told apart
  // by host alone, the second call would overwrite pid 1.
  Announce("one", "host", 1, "active");
  Announce("two", "host", 2, "standby");
  Announce("two", "other", 3, "active");
  std::vector<ClusterMember> one = Read("one");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].pid, 1);
  EXPECT_EQ(one[0].role, "active");
  std::vector<ClusterMember> two = Read("two");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].host, "other");
  EXPECT_EQ(two[1].host, "host");
  EXPECT_EQ(two[1].pid, 2);
  EXPECT_TRUE(Read("three").empty());
}

TEST_F(ClusterMembersTest, MembersGoneForAWeekAreDropped) {
  Announce("group", "retired", 1, "standby");
  Announce("other", "retired", 1, "standby");
  Announce("group", "left", 2, "standby");
  // Ages the row in both groups. The announcement below comes from one of them, so only that
  // group's row, 8 days old, may go; the member gone for 2 days is under a week and stays.
  Age("retired", "9 days", "8 days");
  Age("left", "2 days", "2 days");
  Announce("group", "current", 3, "active");
  std::vector<ClusterMember> group = Read("group");
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0].host, "current");
  EXPECT_EQ(group[1].host, "left");
  EXPECT_TRUE(group[1].gone);
  EXPECT_EQ(Read("other").size(), 1u) << "only the announcing member's group is pruned";
}

TEST_F(ClusterMembersTest, ServicesStartingTogetherBothMakeTheTable) {
  // A PGconn must not be used by two threads at once, so the racing thread gets its own, along
  // with its own result and error text.
  PGconn* other = Connect();
  ASSERT_NE(other, nullptr);
  std::string first_error;
  std::string second_error;
  bool first = false;
  bool second = false;
  std::thread racer([&] {
    first =
        AnnounceMember(other, "group", {.host = "a", .pid = 1, .role = "standby"}, &first_error);
  });
  second =
      AnnounceMember(conn_, "group", {.host = "b", .pid = 2, .role = "standby"}, &second_error);
  // The thread's result and error may be read only after this join, and its connection must not be
  // closed before it.
  racer.join();
  PQfinish(other);
  EXPECT_TRUE(first) << first_error;
  EXPECT_TRUE(second) << second_error;
  EXPECT_EQ(Read("group").size(), 2u);
  // The connection is usable afterwards: no transaction was left open on it.
  EXPECT_EQ(PQtransactionStatus(conn_), PQTRANS_IDLE);
}

}  // namespace
}  // namespace vx
