/*
 * Sends entries to a receiver on a socket in a temporary folder and compares the datagrams byte
 * for byte, then sends to a path where nothing listens.
 */
#include "platform/syslog_socket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "testing/syslog_receiver.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::ElementsAre;

TEST(SyslogSocketTest, OneRfc3164DatagramPerEntry) {
  TempDir dir;
  SyslogReceiver log(dir.File("log"));
  LocalDateTime at{2002, 4, 5, 9, 7, 3};
  EXPECT_TRUE(SendSyslog(log.path(), SyslogSeverity::kError, "Vantorix", at, "Job: A failed"));
  EXPECT_TRUE(SendSyslog(log.path(), SyslogSeverity::kInfo, "Vantorix", at, "ok"));
  std::string pid = std::to_string(getpid());
  // 27 is 3 * 8 + 3 and 30 is 3 * 8 + 6. The two blanks before the 5 are the padding of a
  // one-digit day.
  EXPECT_THAT(log.Take(), ElementsAre("<27>Apr  5 09:07:03 Vantorix[" + pid + "]: Job: A failed",
                                      "<30>Apr  5 09:07:03 Vantorix[" + pid + "]: ok"));
  EXPECT_FALSE(SendSyslog(dir.File("none"), SyslogSeverity::kInfo, "Vantorix", at, "lost"));
}

}  // namespace
}  // namespace vx
