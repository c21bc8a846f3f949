#include "jobs/files/file_dates.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_info.h"
#include "testing/fake_clock.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// Central European time, written out so that the test needs no time zone database:
// 14 April 2002 is summer time, two hours ahead of UTC.
constexpr char kTimeZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr int64_t kNs = 1'000'000'000;
// 2002-04-14 08:05:30 UTC.
constexpr int64_t kApril14Utc0805 = 1'018'771'530;

class FileDatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("TZ");
    if (old != nullptr) saved_tz_ = old;
    setenv("TZ", kTimeZone, 1);
    tzset();
  }
  void TearDown() override {
    if (saved_tz_) {
      setenv("TZ", saved_tz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  std::optional<std::string> saved_tz_;
  TempDir dir_;
};

TEST_F(FileDatesTest, PackAndUnpack) {
  struct Case {
    LocalDateTime local;
    uint32_t packed;
    LocalDateTime unpacked;
  } cases[] = {
      // Odd seconds drop to the even second below.
      {At(2002, 4, 14, 10, 5, 31, 900), 0x2C8E50AF, At(2002, 4, 14, 10, 5, 30)},
      {At(1980, 1, 1), 0x00210000, At(1980, 1, 1)},
      {At(2024, 2, 29, 23, 59, 58), 0x585DBF7D, At(2024, 2, 29, 23, 59, 58)},
      // Outside the packed range: clamped to its ends, never 0.
      {At(1975, 6, 1, 12), 0x00210000, At(1980, 1, 1)},
      {At(2200, 1, 1), 0xFF9FBF7D, At(2107, 12, 31, 23, 59, 58)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackFileDate(c.local), c.packed) << c.local.year;
    EXPECT_EQ(UnpackFileDate(c.packed), c.unpacked) << c.local.year;
  }
}

TEST_F(FileDatesTest, InvalidPackedDatesUnpackToNothing) {
  const uint32_t invalid[] = {
      0,                                               // month 0, day 0
      PackFileDate(At(2002, 4, 14)) & ~(0x1Fu << 16),  // day 0
      (22u << 9 | 13 << 5 | 1) << 16,                  // month 13
      (22u << 9 | 2 << 5 | 30) << 16,                  // 30 February
      (22u << 9 | 4 << 5 | 14) << 16 | 24 << 11,       // hour 24
      (22u << 9 | 4 << 5 | 14) << 16 | 30,             // second 60
  };
  for (uint32_t packed : invalid) {
    EXPECT_EQ(UnpackFileDate(packed), std::nullopt) << std::hex << packed;
    EXPECT_EQ(InstantOfPackedFileDate(packed), std::nullopt) << std::hex << packed;
  }
}

TEST_F(FileDatesTest, PackedDatesAreLocalTime) {
  uint32_t packed = PackFileDate(At(2002, 4, 14, 10, 5, 30));
  EXPECT_EQ(PackedFileDateOf(kApril14Utc0805 * kNs), packed);
  EXPECT_EQ(InstantOfPackedFileDate(packed), kApril14Utc0805 * kNs);
  // In winter the same wall-clock time is one hour later in UTC.
  EXPECT_EQ(InstantOfPackedFileDate(PackFileDate(At(2002, 1, 14, 10, 5, 30))),
            (kApril14Utc0805 - 90 * 86400 + 3600) * kNs);
}

TEST_F(FileDatesTest, SetThenGetOnARealFile) {
  std::string file = dir_.File("data.txt");
  WriteWholeFile(file, "contents");
  uint32_t packed = PackFileDate(At(2002, 4, 14, 10, 5, 30));
  ASSERT_TRUE(SetFileDate(file, packed));
  EXPECT_EQ(GetFileDate(file), packed);
  EXPECT_EQ(StatFile(file)->modified_ns, kApril14Utc0805 * kNs);
  EXPECT_EQ(ReadWholeFile(file), "contents");
}

TEST_F(FileDatesTest, FailuresLeaveThingsAlone) {
  std::string file = dir_.File("data.txt");
  WriteWholeFile(file, "contents");
  uint32_t before = GetFileDate(file);
  EXPECT_NE(before, 0u);
  EXPECT_FALSE(SetFileDate(file, 0));
  EXPECT_EQ(GetFileDate(file), before);

  EXPECT_EQ(GetFileDate(dir_.File("missing")), 0u);
  EXPECT_FALSE(SetFileDate(dir_.File("missing"), before));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing"))) << "must not create the file";
  EXPECT_EQ(GetFileDate(dir_.path()), 0u) << "a folder is not a file";
  EXPECT_FALSE(SetFileDate(dir_.path(), before));
}

TEST_F(FileDatesTest, DaysSince1899) {
  EXPECT_DOUBLE_EQ(DaysSince1899(At(1899, 12, 30)), 0.0);
  EXPECT_DOUBLE_EQ(DaysSince1899(At(1970, 1, 1)), 25569.0);
  EXPECT_DOUBLE_EQ(DaysSince1899(At(2002, 4, 14, 18)), 37360.75);
}

TEST_F(FileDatesTest, FileTimeToLocalDateTime) {
  const double april14_100530_250 = 37360 + (10 * 3600 + 5 * 60 + 30.25) / 86400;
  // The file time counts, to the millisecond; the packed date is not looked at.
  EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(kApril14Utc0805 * kNs + 250'000'000, 0x00210000),
                   april14_100530_250);
  // No file time: the packed date of the same entry, local as it is.
  EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(0, PackFileDate(At(2002, 4, 14, 18))), 37360.75);
  EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(0, 0), 0.0);
}

}  // namespace
}  // namespace vx
