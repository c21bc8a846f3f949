/*
 * Pins the exact text for five status codes and, for 11022, which has no text, the fallback that
 * carries the number itself.
 */
#include "platform/icmp_echo.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(EchoStatusTextTest, KnownCodesAndOthers) {
  EXPECT_EQ(EchoStatusText(0), "No error");
  EXPECT_EQ(EchoStatusText(11010), "Request timed out");
  EXPECT_EQ(EchoStatusText(11018), "Bad Destination");
  EXPECT_EQ(EchoStatusText(11050), "General failure");
  EXPECT_EQ(EchoStatusText(11255), "Pending");
  EXPECT_EQ(EchoStatusText(11022), "ICMP error #11022");
}

}  // namespace
}  // namespace vx
