/*
 * Checks the notifier from the receiving end: the tests bind datagram sockets, at a path or in the
 * abstract namespace, and compare what arrives with what was sent. A further test sets the
 * environment variables itself, then checks the values taken from them and that the variables are
 * gone.
 */
#include "platform/service_notifier.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "testing/syslog_receiver.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// SyslogReceiver is a plain unix datagram socket; it stands in for systemd's.
TEST(ServiceNotifierTest, SendsEachMessageAsOneDatagramToThePath) {
  TempDir dir;
  SyslogReceiver systemd(dir.File("notify"));
  ServiceNotifier notifier(systemd.path(), 0);
  EXPECT_TRUE(notifier.enabled());
  EXPECT_TRUE(notifier.Notify("READY=1\nSTATUS=Job group Default: 2 jobs today"));
  EXPECT_TRUE(notifier.Notify("STOPPING=1"));
  // Two messages for two calls: the newline inside the first does not split it.
  EXPECT_EQ(systemd.Take(), (std::vector<std::string>{
                                "READY=1\nSTATUS=Job group Default: 2 jobs today", "STOPPING=1"}));
}

TEST(ServiceNotifierTest, AnAtSignNamesAnAbstractSocket) {
  // The process id keeps test runs that go on at the same time from binding the same abstract
  // name.
  std::string name = "vx-notify-test-" + std::to_string(getpid());
  // Non-blocking, so that recv below fails at once instead of hanging when no message came.
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name begins with a NUL byte, which the zeroed address already holds at
  // sun_path[0]; the name itself follows from index 1.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  // The length stops right after the name. In an abstract address each counted byte belongs to the
  // name, so passing the size of the whole structure would bind a different, zero-padded one.
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
            0);
  EXPECT_TRUE(ServiceNotifier("@" + name, 0).Notify("WATCHDOG=1"));
  char buffer[64];
  ssize_t n = recv(fd, buffer, sizeof buffer, 0);
  close(fd);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "WATCHDOG=1");
}

TEST(ServiceNotifierTest, WithoutASocketNothingIsSent) {
  ServiceNotifier silent;
  EXPECT_FALSE(silent.enabled());
  EXPECT_FALSE(silent.Notify("READY=1"));
  TempDir dir;
  // The path lies in a fresh directory where no socket was bound, so the send itself fails
  // although the notifier is enabled.
  EXPECT_FALSE(ServiceNotifier(dir.File("nobody"), 0).Notify("READY=1")) << "no one listening";
}

TEST(ServiceNotifierTest, TakesTheVariablesAndKeepsThemFromChildren) {
  struct Case {
    const char* what;
    const char* watchdog_usec;
    // Empty means that WATCHDOG_PID is unset for the case.
    std::string watchdog_pid;
    int64_t expected;
  } cases[] = {
      {"a watchdog", "20000000", "", 20'000'000},
      {"a watchdog for this process", "5000000", std::to_string(getpid()), 5'000'000},
      {"a watchdog for another process", "5000000", "1", 0},
      {"no number", "soon", "", 0},
  };
  for (const Case& c : cases) {
    // Set anew for each case, since FromEnvironment() removed the variables in the round before.
    // Nothing is sent, so the socket need not exist.
    setenv("NOTIFY_SOCKET", "/run/systemd/notify", 1);
    setenv("WATCHDOG_USEC", c.watchdog_usec, 1);
    if (c.watchdog_pid.empty()) {
      unsetenv("WATCHDOG_PID");
    } else {
      setenv("WATCHDOG_PID", c.watchdog_pid.c_str(), 1);
    }
    ServiceNotifier notifier = ServiceNotifier::FromEnvironment();
    EXPECT_TRUE(notifier.enabled()) << c.what;
    EXPECT_EQ(notifier.watchdog_usec(), c.expected) << c.what;
    EXPECT_EQ(std::getenv("NOTIFY_SOCKET"), nullptr) << c.what;
    EXPECT_EQ(std::getenv("WATCHDOG_USEC"), nullptr) << c.what;
    EXPECT_EQ(std::getenv("WATCHDOG_PID"), nullptr) << c.what;
  }
  EXPECT_FALSE(ServiceNotifier::FromEnvironment().enabled()) << "NOTIFY_SOCKET unset";
}

}  // namespace
}  // namespace vx
