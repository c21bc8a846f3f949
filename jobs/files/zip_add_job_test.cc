/*
 * Runs the adding mode of the zip job against real files in a temporary folder and reads the
 * archives back with the unzip program. A test lays out files, stores the job's settings in the
 * fixture, calls Run and then looks at the entry names and the two logs. Settings and files last
 * for the whole test, so a second Run in the same test sees the archive that the first one left.
 */
#include "jobs/files/zip_add_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/clock.h"
#include "platform/file_handle.h"
#include "testing/child_process.h"
#include "testing/handler_fixture.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int64_t kNsPerDay = 86'400'000'000'000;

// Helpers shared by the tests; they work on paths below root_, which ends in a slash so that names
// can simply be appended.
class ZipAddJobTest : public ::testing::Test {
 protected:
  ZipAddJobTest() : root_(dir_.path() + "/") {}

  // Each file holds its own relative name as content, so a later read shows whether the job has
  // overwritten it.
  void Files(std::initializer_list<std::string> names) {
    for (const std::string& name : names) {
      fs::create_directories(fs::path(root_ + name).parent_path());
      WriteWholeFile(root_ + name, name);
    }
  }
  void Job(std::initializer_list<std::pair<std::string, std::string>> values) {
    fixture_.AddJob("Z", {{"iJobType", "15"}, {"iZipType", "0"}});
    fixture_.Set("TimedJobs\\Z", values);
  }
  // The context is built anew for each run, so clock or setting changes made between two runs take
  // effect.
  bool Run() {
    HandlerContext context = fixture_.Context();
    return RunZipAddJob(context, JobRun{"Z", 0, ""}) == JobOutcome::kSucceeded;
  }
  // The entry names of an archive, as Info-ZIP lists them; empty when there is no archive.
  std::string Entries(const std::string& archive) {
    if (!fs::exists(archive)) return "";
    std::string out;
    EXPECT_EQ(RunToEnd({"unzip", "-Z1", archive}, &out), 0) << archive;
    // Listing names reads only the directory of the archive; this second call also unpacks the
    // entries in memory and checks their checksums.
    EXPECT_EQ(RunToEnd({"unzip", "-tq", archive}), 0) << archive;
    return out;
  }
  // The form of a debug line after its time stamp: job name in brackets, message, CR and LF.
  std::string Debug(const std::string& message) { return "(Z) " + message + "\r\n"; }

  // Must stay declared before root_, because members are initialised in order of declaration and
  // root_ is built from this path.
  TempDir dir_;
  std::string root_;
  HandlerFixture fixture_;
};

TEST_F(ZipAddJobTest, ArchiveWithFolderNamesRelativeToTheFilePattern) {
  Files({"data/a.txt", "data/b.txt", "data/c.doc"});
  Job({{"sZipDestFile", root_ + "out.zip"},
       {"sZipFileSpec0", root_ + "data/*.txt"},
       {"bZipDirNames", "1"}});
  EXPECT_TRUE(Run());
  // The names lack "data/" although folder names are on, since they count from the folder of the
  // file pattern.
  EXPECT_EQ(Entries(root_ + "out.zip"), "a.txt\nb.txt\n");
  // The "starting zip" line is written only for a recursing pattern, so a plain successful run
  // leaves no trace.
  EXPECT_THAT(fixture_.DebugLog(), Not(HasSubstr("Zip:")));
}

TEST_F(ZipAddJobTest, ADestinationFolderWithoutTrailingSlashFails) {
  Files({"data/a.txt"});
  Job({{"iZipDestType", "1"},
       {"sZipDestFldr", root_ + "zips"},
       {"sZipFileSpec0", root_ + "data/*.txt"}});
  EXPECT_FALSE(Run());
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(Debug("Debug:  Zip: bad format in dest dir: " + root_ + "zips")));
  EXPECT_FALSE(fs::exists(root_ + "zips"));
}

TEST_F(ZipAddJobTest, DatedArchiveTakesTheNextFreeName) {
  Files({"data/a.txt", "zips/20020414.0"});
  Job({{"iZipDestType", "1"},
       {"sZipDestFldr", root_ + "zips/"},
       {"sZipFileSpec0", root_ + "data/*.txt"}});
  EXPECT_TRUE(Run());
  EXPECT_EQ(Entries(root_ + "zips/20020414.1"), "a.txt\n");
  // The content is still the name written by Files, so the taken archive name was left alone.
  EXPECT_EQ(ReadWholeFile(root_ + "zips/20020414.0"), "zips/20020414.0");
  EXPECT_TRUE(Run()) << "the next run of the day";
  // By now .0 and .1 are both taken, which leaves .2 as the first free name.
  EXPECT_EQ(Entries(root_ + "zips/20020414.2"), "a.txt\n");
}

// Entry 2 is missing on purpose: the list stops there, so entry 3 with b/4.txt must have no
// effect.
TEST_F(ZipAddJobTest, TwoFilePatternsAddToOneArchive) {
  Files({"a/1.txt", "a/2.doc", "b/3.doc", "b/4.txt"});
  Job({{"sZipDestFile", root_ + "out.zip"},
       {"sZipFileSpec0", root_ + "a/*.txt"},
       {"sZipFileSpec1", root_ + "b/*.doc"},
       {"sZipFileSpec3", root_ + "b/*.txt"}});
  EXPECT_TRUE(Run());
  EXPECT_EQ(Entries(root_ + "out.zip"), "1.txt\n3.doc\n") << "the list ends at the empty entry";
}

TEST_F(ZipAddJobTest, NewFileThresholdLooksAtCreationAndLastWrite) {
  Files({"data/written-3-days-ago.log", "data/written-8-days-ago.log"});
  int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  // The files were created just now; the job runs ten days later by its clock, so they were
  // created ten days before the run.
  fixture_.clock().Set(SystemClock().Now().PlusMilliseconds(10 * 86'400'000));
  // The job's clock stands at now + 10 days, so a write at now + 7 lies 3 days back, inside the 7
  // days allowed.
  FileHandle::OpenForWriting(root_ + "data/written-3-days-ago.log")
      ->SetModified(now + 7 * kNsPerDay);
  // A write at now + 2 days lies 8 days before the run, one day too old, and the creation 10 days
  // back does not help either.
  FileHandle::OpenForWriting(root_ + "data/written-8-days-ago.log")
      ->SetModified(now + 2 * kNsPerDay);
  Job({{"sZipDestFile", root_ + "out.zip"},
       {"sZipFileSpec0", root_ + "data/*.log"},
       {"bZipNewFile0", "1"},
       {"iZipDateType0", "1"},
       {"iZipDateDays0", "7"}});
  EXPECT_TRUE(Run());
  EXPECT_EQ(Entries(root_ + "out.zip"), "written-3-days-ago.log\n");
}

TEST_F(ZipAddJobTest, ThresholdDateTextsAndUnknownDateTypes) {
  Files({"data/a.log", "data/b.log"});
  // Both specs are plain names without wildcards, which pass through the same matching. The file
  // a.log was created after the 2002 threshold and is taken; b.log is held back by its date type
  // alone.
  Job({{"sZipDestFile", root_ + "out.zip"},
       {"sZipFileSpec0", root_ + "data/a.log"},
       {"bZipNewFile0", "1"},
       {"iZipDateType0", "2"},
       {"sZipDateString0", "2002-04-14"},
       {"sZipFileSpec1", root_ + "data/b.log"},
       {"bZipNewFile1", "1"},
       {"iZipDateType1", "3"}});
  EXPECT_TRUE(Run());
  EXPECT_EQ(Entries(root_ + "out.zip"), "a.log\n") << "date type 3 takes no file";

  // Now the first pattern has an unreadable date, while the second gets date type 0, whose
  // threshold is the day of the run.
  fixture_.Set("TimedJobs\\Z", {{"sZipDateString0", "14/04/2002"}, {"iZipDateType1", "0"}});
  EXPECT_FALSE(Run());
  EXPECT_THAT(
      fixture_.JobLog(),
      HasSubstr("(Z) Job  Zip: sZipDateString0 is not a date (yyyy-mm-dd): 14/04/2002\r\n"));
  // The entry a.log comes from the first run, as the second adds to the existing archive and only
  // contributes b.log.
  EXPECT_EQ(Entries(root_ + "out.zip"), "a.log\nb.log\n") << "the next file pattern still runs";
}

TEST_F(ZipAddJobTest, RecursionStoresFoldersAndSkipsHiddenOnes) {
  Files({"data/top.log", "data/sub/mid.log", "data/sub/deep/low.log", "data/.cache/hidden.log",
         "data/sub/other.txt"});
  Job({{"sZipDestFile", root_ + "out.zip"},
       {"sZipFileSpec0", root_ + "data/*.log"},
       {"bZipRecurse0", "1"}});
  EXPECT_TRUE(Run());
  // The order follows the collecting: the pattern's own folder, then sub, then the folder below
  // sub.
  EXPECT_EQ(Entries(root_ + "out.zip"), "top.log\nsub/mid.log\nsub/deep/low.log\n");
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(Debug("Debug:  Zip: starting zip to file: " + root_ + "out.zip")));
  EXPECT_GT(fixture_.pumps(), 0);
}

TEST_F(ZipAddJobTest, AllDatedNamesTakenFailsWithoutTouchingAnything) {
  Files({"data/a.txt"});
  // Takes the names .0 to .255, which are all the names the job tries for one day.
  for (int n = 0; n <= 255; ++n) Files({"zips/20020414." + std::to_string(n)});
  Job({{"iZipDestType", "1"},
       {"sZipDestFldr", root_ + "zips/"},
       {"sZipFileSpec0", root_ + "data/*.txt"}});
  EXPECT_FALSE(Run());
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(Debug("Debug:  Zip: all 256 dated archive names of the day are taken in: " +
                              root_ + "zips/")));
  // Still 256 entries, so the failed run created nothing beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ + "zips"), fs::directory_iterator()), 256);
  EXPECT_EQ(ReadWholeFile(root_ + "zips/20020414.7"), "zips/20020414.7");
}

TEST_F(ZipAddJobTest, AnArchiveThatCannotBeWrittenFailsWithItsReason) {
  Files({"data/a.txt", "not-a-zip"});
  Job({{"sZipDestFile", root_ + "not-a-zip"}, {"sZipFileSpec0", root_ + "data/*.txt"}});
  EXPECT_FALSE(Run());
  // The two debug lines must follow each other directly: the archive fails to open before a file
  // is tried, so no line about a single file comes between. The time is the fixture clock's.
  EXPECT_THAT(fixture_.DebugLog(), HasSubstr(Debug("Debug:  Zip: Error in the Zip DLL") +
                                             "2002-04-14 10:05:30 am <svc> " +
                                             Debug("Debug:  Zip: cannot open the archive " + root_ +
                                                   "not-a-zip: Not a zip archive")));

  // Recursion is switched on because the job words the error differently then, naming the archive.
  fixture_.Set("TimedJobs\\Z",
               {{"sZipDestFile", root_ + "missing/out.zip"}, {"bZipRecurse0", "1"}});
  EXPECT_FALSE(Run());
  EXPECT_THAT(
      fixture_.DebugLog(),
      HasSubstr(Debug("Debug:  Zip: Error during zip to file: " + root_ + "missing/out.zip")));
}

TEST_F(ZipAddJobTest, AFilePatternThatMatchesNothingStaysSilent) {
  fs::create_directories(root_ + "data");
  Job({{"sZipDestFile", root_ + "out.zip"}, {"sZipFileSpec0", root_ + "data/*.none"}});
  EXPECT_TRUE(Run());
  // With no files collected the job never calls Add, so not even an empty archive appears.
  EXPECT_FALSE(fs::exists(root_ + "out.zip"));
  EXPECT_EQ(fixture_.JobLog(), "");
  EXPECT_EQ(fixture_.DebugLog(), "");
}

}  // namespace
}  // namespace vx
