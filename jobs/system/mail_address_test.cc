#include "jobs/system/mail_address.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(MailAddressTest, DisplayNameBehindTheBar) {
  MailAddress named = ParseMailAddress("ops@example.com|Ops \"Team\"");
  EXPECT_EQ(named.address, "ops@example.com");
  EXPECT_EQ(HeaderAddress(named), "\"Ops \\\"Team\\\"\" <ops@example.com>");
  EXPECT_EQ(HeaderAddress(ParseMailAddress("ops@example.com")), "<ops@example.com>");
}

TEST(MailAddressTest, NoValueAddsHeaderLines) {
  EXPECT_EQ(OneLine("Report\r\nBcc: x@example.com"), "Report  Bcc: x@example.com");
  EXPECT_EQ(HeaderAddress({"a@b\n", "A\rB"}), "\"A B\" <a@b >");
}

}  // namespace
}  // namespace vx
