/*
 * Pins the exact spelling, capitals included, of both words BoolText can return.
 */
#include "followup/bool_text.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(BoolTextTest, CapitalisedWords) {
  EXPECT_EQ(BoolText(true), "True");
  EXPECT_EQ(BoolText(false), "False");
}

}  // namespace
}  // namespace vx
