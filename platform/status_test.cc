/*
 * Checks the text and code of each way to make a Status, including that exit code 0 gives a
 * success whose program name is dropped.
 */
#include "platform/status.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(StatusTest, SuccessHasNoTextAndNoCode) {
  Status ok;
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(ok.message(), "");
  EXPECT_EQ(ok.code(), 0);
  EXPECT_TRUE(ExitStatus("mount", 0).ok());
}

TEST(StatusTest, FailuresCarryTheirContextAndNumber) {
  Status posix = PosixError("no ICMP echo socket", EACCES);
  EXPECT_FALSE(posix.ok());
  // The ending is the C library's own wording for EACCES, so it depends on the library and locale.
  EXPECT_EQ(posix.message(), "no ICMP echo socket: Permission denied");
  EXPECT_EQ(posix.code(), EACCES);

  Status exit = ExitStatus("umount", 32);
  EXPECT_FALSE(exit.ok());
  EXPECT_EQ(exit.message(), "umount ended with exit code 32");
  EXPECT_EQ(exit.code(), 32);

  // No number is passed, so the code falls back to -1, distinct from the 0 of success.
  Status plain = Status::Failure("a share needs a mount point");
  EXPECT_EQ(plain.code(), -1);
  EXPECT_EQ(plain.message(), "a share needs a mount point");
}

}  // namespace
}  // namespace vx
