/*
 * Checks the bias reading under several time zones and the conversions with fixed biases. The
 * fixture restores TZ after each test, because the zone is state of the whole process.
 */
#include "installer/file_times.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace vx {
namespace {

class FileTimesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
  }
  void TearDown() override {
    if (saved_tz_) {
      setenv("TZ", saved_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  // Empty when TZ was not set at all, which TearDown restores with unsetenv rather than with an
  // empty string.
  std::optional<std::string> saved_tz_;
};

constexpr time_t kJanuary2024 = 1704110400;  // 2024-01-01 12:00 UTC
constexpr time_t kJuly2024 = 1720267200;     // 2024-07-06 12:00 UTC

TEST_F(FileTimesTest, BiasFollowsTheZoneAndItsDaylightTimeAtTheMomentOfReading) {
  UseZone("UTC0");
  EXPECT_EQ(LocalTimeBiasSeconds(kJuly2024), 0);
  // These zone texts carry their own rules and count hours west as positive, so "XST-3" lies three
  // hours east and gives -10800.
  UseZone("EST5EDT,M3.2.0,M11.1.0");
  EXPECT_EQ(LocalTimeBiasSeconds(kJanuary2024), 5 * 3600);
  EXPECT_EQ(LocalTimeBiasSeconds(kJuly2024), 4 * 3600);
  UseZone("XST-3");
  EXPECT_EQ(LocalTimeBiasSeconds(kJuly2024), -3 * 3600);
  UseZone("IST-5:30");
  EXPECT_EQ(LocalTimeBiasSeconds(kJuly2024), -(5 * 3600 + 1800));
}

TEST_F(FileTimesTest, ConvertsBothWays) {
  const int64_t bias = -3 * 3600;  // three hours east of Greenwich
  EXPECT_EQ(UtcToPackedTime(kJuly2024, bias), kJuly2024 + 3 * 3600);
  EXPECT_EQ(PackedTimeToUtc(static_cast<int32_t>(kJuly2024 + 3 * 3600), bias), kJuly2024);
  EXPECT_EQ(PackedTimeToUtc(1, 4 * 3600), 1 + 4 * 3600);
}

TEST_F(FileTimesTest, TimesOutsideThePackedRangeAreNotRecorded) {
  EXPECT_EQ(UtcToPackedTime(0, 0), 0);
  EXPECT_EQ(UtcToPackedTime(3600, 3600), 0);
  EXPECT_EQ(UtcToPackedTime(-100, 0), 0);
  // 2147483648 is one above the largest 32-bit value and gives 0; the next line takes the largest
  // value itself.
  EXPECT_EQ(UtcToPackedTime(int64_t{1} << 31, 0), 0);
  EXPECT_EQ(UtcToPackedTime((int64_t{1} << 31) - 1, 0), 0x7FFFFFFF);
}

}  // namespace
}  // namespace vx
