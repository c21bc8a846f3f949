/*
 * Takes one server through its whole life: start, account, SQL, port, password file and removal.
 * The helpers look from outside, through /proc and a plain TCP connection, so the checks do not
 * rest on what the server object says of itself.
 */
#include "testing/postgres_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace vx {
namespace {

// The uid a process runs with, from /proc.
int UidOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word) {
    if (word == "Uid:") {
      int uid = -1;
      // The line lists the real, effective, saved and filesystem ids in that order; this takes the
      // real one.
      status >> uid;
      return uid;
    }
  }
  return -1;
}

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

TEST(PostgresServerTest, RunsUnprivilegedOnLoopbackAndLeavesNothingBehind) {
  std::string why;
  bool missing = false;
  auto server = PostgresServer::Start(&why, &missing);
  // Only absent binaries allow a skip; any other failed start fails the test on the next line.
  if (server == nullptr && missing) GTEST_SKIP() << why;
  ASSERT_NE(server, nullptr) << why;
  EXPECT_NE(UidOf(server->pid()), 0) << "the server never runs as root";
  // Needed beside the check above, which a failed lookup (-1) would also pass.
  EXPECT_NE(UidOf(server->pid()), -1);
  ASSERT_TRUE(server->Run("CREATE TABLE t(x int); INSERT INTO t VALUES (1)", &why)) << why;
  std::string error;
  EXPECT_FALSE(server->Run("SELECT * FROM missing_table", &error));
  EXPECT_NE(error.find("missing_table"), std::string::npos) << error;
  // Reached on 127.0.0.1; the password file is the test's alone.
  EXPECT_TRUE(Accepts(server->port()));
  // Compares for equality, so any additional permission bit fails the test.
  EXPECT_EQ(std::filesystem::status(server->password_file()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Both values are copied out first, because the object they come from is gone after the reset.
  int port = server->port();
  std::string data = server->data_dir();
  // The destructor waits for the server to end, so the checks below need no polling.
  server.reset();
  EXPECT_FALSE(Accepts(port));
  EXPECT_FALSE(std::filesystem::exists(data));
}

}  // namespace
}  // namespace vx
