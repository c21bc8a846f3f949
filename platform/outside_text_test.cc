/*
 * Checks the three helpers on plain text, on text with control characters at different positions
 * and on empty input.
 */
#include "platform/outside_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

TEST(OutsideTextTest, FindsEveryLineBreakAndNulAnywhereInTheText) {
  EXPECT_FALSE(HoldsLineBreakOrNul(""));
  // A tab is a control character but ends no line, so it passes.
  EXPECT_FALSE(HoldsLineBreakOrNul("/up/a file\twith tab"));
  EXPECT_TRUE(HoldsLineBreakOrNul("/up\r\nDELE /victim"));
  EXPECT_TRUE(HoldsLineBreakOrNul("\rfirst"));
  EXPECT_TRUE(HoldsLineBreakOrNul("last\n"));
  // The length is given because a plain literal would stop at the NUL and leave just "a".
  EXPECT_TRUE(HoldsLineBreakOrNul(std::string("a\0b", 3)));
}

TEST(OutsideTextTest, AnOperandBeginningWithADashLooksLikeAnOption) {
  EXPECT_TRUE(LooksLikeOption("-a"));
  EXPECT_TRUE(LooksLikeOption("--bind"));
  EXPECT_TRUE(LooksLikeOption("-oQ/tmp"));
  EXPECT_FALSE(LooksLikeOption("/mnt/share"));
  // Only a leading dash counts.
  EXPECT_FALSE(LooksLikeOption("a-b"));
  EXPECT_FALSE(LooksLikeOption(""));
}

TEST(OutsideTextTest, OnOneLineShowsLineBreaksAndNulInsteadOfWritingThem) {
  EXPECT_EQ(OnOneLine("plain text"), "plain text");
  EXPECT_EQ(OnOneLine("/up\r\nDELE /victim"), "/up\\r\\nDELE /victim");
  EXPECT_EQ(OnOneLine(std::string("a\0b", 3)), "a\\0b");
}

}  // namespace
}  // namespace vx
