/*
 * Tests the two collect functions on real folders: which kinds of file are taken, in what order
 * subfolders are visited, and how the day threshold treats creation and write times. Creation
 * times cannot be set, so the threshold tests move the threshold and the write times around the
 * current day instead.
 */
#include "jobs/files/zip_collect.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "jobs/files/file_dates.h"
#include "platform/clock.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kNsPerDay = 86'400'000'000'000;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Drops the time of day as the zip job does, so that thresholds in the tests are whole local days.
int64_t Today() {
  LocalDateTime now = SystemClock().Now();
  return static_cast<int64_t>(DaysSince1899(LocalDateTime{now.year, now.month, now.day}));
}

// Calls the functions in the same order as the zip job: the folder's own files first, then
// everything below it.
std::vector<std::string> Collected(const std::string& folder, const ZipCollectRule& rule,
                                   bool recurse) {
  std::vector<std::string> paths;
  CollectFiles(folder, rule, &paths);
  if (recurse) CollectSubfolders(folder, rule, &paths);
  return paths;
}

TEST(ZipCollectTest, TakesMatchingFilesHiddenAndReadOnlyIncludedButNoFoldersOrFifos) {
  TempDir dir;
  std::string f = dir.path() + "/";
  for (const char* name : {"a.log", ".hidden.log", "b.txt", "ro.log"}) {
    WriteWholeFile(f + name, name);
  }
  fs::permissions(f + "ro.log", fs::perms::owner_read);
  fs::create_directory(f + "dir.log");
  // The FIFO and the folder dir.log both match "*.log", so only their kind can keep them out.
  ASSERT_EQ(::mkfifo((f + "pipe.log").c_str(), 0600), 0);
  // The target b.txt does not match the pattern; the link is taken because its own name does.
  fs::create_symlink(f + "b.txt", f + "link.log");
  EXPECT_EQ(
      Collected(f, {"*.log", std::nullopt}, false),
      (std::vector<std::string>{f + ".hidden.log", f + "a.log", f + "link.log", f + "ro.log"}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(Collected(f + "missing/", {"*", std::nullopt}, false).empty());
}

TEST(ZipCollectTest, RecursionGoesDepthFirstAndSkipsHiddenFoldersAndLinks) {
  TempDir dir;
  std::string f = dir.path() + "/data/";
  fs::create_directories(f + "b/deep");
  fs::create_directories(f + "a");
  fs::create_directories(f + ".cache");
  for (const char* name :
       {"top.log", "a/1.log", "b/2.log", "b/deep/3.log", ".cache/4.log", "b/skip.txt"}) {
    WriteWholeFile(f + name, name);
  }
  // Leads from data/b back to data, so a walk that followed links would go round and find the same
  // files again.
  fs::create_directory_symlink(f, f + "b/loop");
  EXPECT_EQ(
      Collected(f, {"*.log", std::nullopt}, true),
      (std::vector<std::string>{f + "top.log", f + "a/1.log", f + "b/2.log", f + "b/deep/3.log"}));
}

TEST(ZipCollectTest, ThresholdTakesACreationOrAWriteOnOrAfterTheDay) {
  TempDir dir;
  std::string f = dir.path() + "/";
  // Files are created today; the threshold lies three days ahead, so that what counts is the
  // write time set below, as for a file created long before the threshold.
  WriteWholeFile(f + "written-after.log", "");
  WriteWholeFile(f + "written-on-the-day.log", "");
  WriteWholeFile(f + "written-before.log", "");
  SetModified(f + "written-after.log", NowNs() + 7 * kNsPerDay);
  SetModified(f + "written-on-the-day.log", NowNs() + 3 * kNsPerDay);
  // One day short of the threshold, and the creation today is three days short, so neither date
  // lets the file in.
  SetModified(f + "written-before.log", NowNs() + 2 * kNsPerDay);
  EXPECT_EQ(Collected(f, {"*", Today() + 3}, false),
            (std::vector<std::string>{f + "written-after.log", f + "written-on-the-day.log"}));

  // Created today but last written years ago: the creation is on the threshold day.
  WriteWholeFile(f + "old-write.log", "");
  SetModified(f + "old-write.log", 1'018'778'730'000'000'000);
  EXPECT_EQ(Collected(f, {"old-write.log", Today()}, false),
            (std::vector<std::string>{f + "old-write.log"}));
  // With the threshold a day later, neither the creation nor the old write reaches it.
  EXPECT_TRUE(Collected(f, {"old-write.log", Today() + 1}, false).empty());
}

}  // namespace
}  // namespace vx
