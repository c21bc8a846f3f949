/*
 * Checks the stamp's zero padding and the counter's whole range, with a set of names in place of a
 * folder.
 */
#include "jobs/files/zip_dated_names.h"

#include <gtest/gtest.h>

#include <set>

#include "testing/fake_clock.h"

namespace vx {
namespace {

TEST(ZipDateStampTest, FourDigitYearMonthAndDay) {
  EXPECT_EQ(ZipDateStamp(At(2002, 4, 14, 23, 59, 59)), "20020414");
  EXPECT_EQ(ZipDateStamp(At(1999, 12, 1)), "19991201");
}

TEST(FirstFreeZipNameTest, CountsOnWithoutPaddingAndEndsAfter255) {
  std::set<std::string> taken;
  // Captures the set by reference, so names inserted later count as taken in the next call.
  auto is_taken = [&taken](const std::string& name) { return taken.count(name) > 0; };
  EXPECT_EQ(FirstFreeZipName("/zips/", "20020414", is_taken), "/zips/20020414.0");
  taken.insert("/zips/20020414.0");
  EXPECT_EQ(FirstFreeZipName("/zips/", "20020414", is_taken), "/zips/20020414.1");
  // Takes 1 to 254; 0 is taken already, which leaves 255 as the last free name.
  for (int n = 1; n < 255; ++n) taken.insert("/zips/20020414." + std::to_string(n));
  EXPECT_EQ(FirstFreeZipName("/zips/", "20020414", is_taken), "/zips/20020414.255");
  taken.insert("/zips/20020414.255");
  EXPECT_EQ(FirstFreeZipName("/zips/", "20020414", is_taken), std::nullopt);
}

}  // namespace
}  // namespace vx
