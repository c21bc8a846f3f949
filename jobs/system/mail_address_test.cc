/*
 * Pins how an address entry is split, quoted for a header and accepted or refused, with inputs
 * that try to add recipients, comments, header lines or options.
 */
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
  // CR and LF are replaced one by one, so the pair leaves two blanks.
  EXPECT_EQ(OneLine("Report\r\nBcc: x@example.com"), "Report  Bcc: x@example.com");
  EXPECT_EQ(HeaderAddress({"a@b\n", "A\rB"}), "\"A B\" <a@b >");
}

TEST(MailAddressTest, AnEntryIsOneAddressOrIsRefused) {
  EXPECT_TRUE(IsOneMailAddress("ok@example.com"));
  // Square brackets are not among the refused characters, so an address literal passes.
  EXPECT_TRUE(IsOneMailAddress("first.last+tag@[192.0.2.1]"));
  EXPECT_FALSE(IsOneMailAddress("ok@x>, <evil2@x"));
  EXPECT_FALSE(IsOneMailAddress("a@x, b@x"));
  EXPECT_FALSE(IsOneMailAddress("a@x;b@x"));
  EXPECT_FALSE(IsOneMailAddress("a@x (comment)"));
  EXPECT_FALSE(IsOneMailAddress("\"a b\"@x"));
  EXPECT_FALSE(IsOneMailAddress("a@x\r\nBcc: evil@x"));
  EXPECT_FALSE(IsOneMailAddress("-oQ/tmp/x@y"));
  EXPECT_FALSE(IsOneMailAddress(""));
}

}  // namespace
}  // namespace vx
