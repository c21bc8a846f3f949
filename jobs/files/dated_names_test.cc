/*
 * Checks the padding and date stamp helpers, then the search for a free dated name in two ways.
 * The DatedNamesTest cases create files, folders and links in a temporary folder under a fixed
 * clock. The DatedNameSearchTest cases pass in their own test for a taken name, so they can run
 * through a whole day's names without creating one.
 */
#include "jobs/files/dated_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/fake_clock.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(ZeroPaddedNumberTest, PadsButNeverCuts) {
  struct Case {
    uint16_t value;
    uint16_t width;
    const char* expected;
  } cases[] = {
      {5, 3, "005"}, {100, 2, "100"}, {0, 2, "00"}, {7, 0, "7"}, {65535, 7, "0065535"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZeroPaddedNumber(c.value, c.width), c.expected) << c.value << "/" << c.width;
  }
}

TEST(DateStampTest, CalendarDateOnly) {
  // The last millisecond of the day must still give the stamp of 14 April.
  FakeClock clock(At(2002, 4, 14, 23, 59, 59, 999));
  EXPECT_EQ(DatePrefixedText("7", &clock), "0204147");
  EXPECT_EQ(DateStamp(At(2000, 1, 5)), "000105");
  EXPECT_EQ(DateStamp(At(2099, 12, 31, 12)), "991231");
}

// The clock stands at 14 April 2002, so names made here start with 020414 after the prefix.
class DatedNamesTest : public ::testing::Test {
 protected:
  // The slash is needed because a prefix is used as it stands; without it the stamp would extend
  // the folder's own name.
  std::string Dir() const { return dir_.path() + "/"; }
  TempDir dir_;
  FakeClock clock_{At(2002, 4, 14, 10, 5, 30)};
};

TEST_F(DatedNamesTest, FileNameCountsThroughExtensionThenStem) {
  EXPECT_EQ(UniqueDatedFileName(Dir(), &clock_), Dir() + "02041400.000");
  WriteWholeFile(Dir() + "02041400.000", "x");
  EXPECT_EQ(UniqueDatedFileName(Dir(), &clock_), Dir() + "02041400.001");
  // Starts at 1 because 000 was written above. With 999 more files every extension of stem 00 is
  // taken.
  for (int e = 1; e <= 999; ++e) {
    WriteWholeFile(Dir() + "02041400." + ZeroPaddedNumber(static_cast<uint16_t>(e), 3), "");
  }
  EXPECT_EQ(UniqueDatedFileName(Dir(), &clock_), Dir() + "02041401.000");
}

TEST_F(DatedNamesTest, FilePrefixExtendsTheLastNameComponent) {
  EXPECT_EQ(UniqueDatedFileName(Dir() + "report", &clock_), Dir() + "report02041400.000");
}

TEST_F(DatedNamesTest, FileNameIgnoresFoldersButNotLinks) {
  fs::create_directory(Dir() + "02041400.000");
  // The folder has exactly the first candidate's name, yet that name is still given out.
  EXPECT_EQ(UniqueDatedFileName(Dir(), &clock_), Dir() + "02041400.000");

  fs::remove(Dir() + "02041400.000");
  // A dangling link would let the caller write somewhere else entirely.
  fs::create_symlink(Dir() + "elsewhere", Dir() + "02041400.000");
  EXPECT_EQ(UniqueDatedFileName(Dir(), &clock_), Dir() + "02041400.001");
}

TEST_F(DatedNamesTest, FolderNameCountsAndIgnoresFiles) {
  EXPECT_EQ(UniqueDatedFolderName(Dir(), &clock_), Dir() + "02041400/");
  fs::create_directory(Dir() + "02041400");
  EXPECT_EQ(UniqueDatedFolderName(Dir(), &clock_), Dir() + "02041401/");
  WriteWholeFile(Dir() + "02041401", "a file, not a folder");
  // A file now has the name 02041401, but the folder search looks for folders only and offers it
  // again.
  EXPECT_EQ(UniqueDatedFolderName(Dir(), &clock_), Dir() + "02041401/");
  EXPECT_FALSE(fs::exists(Dir() + "02041402")) << "only forms the name";
}

TEST(DatedNameSearchTest, EndsWhenEveryNameOfTheDayIsTaken) {
  std::vector<std::string> tried;
  // Records each candidate and calls it taken, which drives the search to its end and shows its
  // order.
  auto all_taken = [&tried](const std::string& candidate) {
    tried.push_back(candidate);
    return true;
  };
  EXPECT_EQ(FirstFreeDatedFileName("p", "020414", all_taken), "");
  // 100 stems with 1000 extensions each.
  ASSERT_EQ(tried.size(), 100'000u);
  EXPECT_EQ(tried[999], "p02041400.999");
  EXPECT_EQ(tried[1000], "p02041401.000");
  EXPECT_EQ(tried.back(), "p02041499.999");

  tried.clear();
  EXPECT_EQ(FirstFreeDatedFolderName("p/", "020414", all_taken), "");
  // Counters 0 to 100, both included.
  ASSERT_EQ(tried.size(), 101u);
  EXPECT_EQ(tried[99], "p/02041499");
  EXPECT_EQ(tried.back(), "p/020414100");
}

// Leaves just the last candidate free, so a loop that stopped at 99 would return an empty string
// here.
TEST(DatedNameSearchTest, LastFolderCandidateIsOneHundred) {
  auto below_100_taken = [](const std::string& candidate) { return candidate != "p/020414100"; };
  EXPECT_EQ(FirstFreeDatedFolderName("p/", "020414", below_100_taken), "p/020414100/");
}

}  // namespace
}  // namespace vx
