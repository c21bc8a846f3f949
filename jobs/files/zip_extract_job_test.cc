/*
 * Runs the extracting job directly, without the dispatcher, on real archives in a temporary folder
 * and compares the files and log lines it leaves. The constructor packs in.zip, Job() stores the
 * settings of job U, and Run() executes it. Values stay stored between runs of one test, so a
 * later Set names only what changes. The dated names rest on the fixture's clock, which stands at
 * 14 April 2002.
 */
#include "jobs/files/zip_extract_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/child_process.h"
#include "testing/handler_fixture.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Shared setup: `root_` is the temporary folder with a trailing slash, so that paths are built by
// appending. It is initialised from `dir_` and must stay declared after it.
class ZipExtractJobTest : public ::testing::Test {
 protected:
  ZipExtractJobTest() : root_(dir_.path() + "/") {
    fs::create_directories(root_ + "src/sub");
    WriteWholeFile(root_ + "src/a.txt", "a");
    WriteWholeFile(root_ + "src/sub/b.txt", "b");
    // Packing from inside src keeps the stored names relative. With -r the folder sub gets an
    // entry of its own, so in.zip holds three entries though only two files. A constructor cannot
    // use the fatal ASSERT form, hence EXPECT.
    EXPECT_EQ(RunToEnd({"sh", "-c", "cd " + root_ + "src && zip -q -r ../in.zip a.txt sub"}), 0);
  }
  // The test's values are stored after the basic ones and replace them, which is how some tests
  // swap in another sUnzipFile.
  void Job(std::initializer_list<std::pair<std::string, std::string>> values) {
    fixture_.AddJob("U", {{"iJobType", "15"}, {"iZipType", "1"}, {"sUnzipFile", root_ + "in.zip"}});
    fixture_.Set("TimedJobs\\U", values);
  }
  bool Run() {
    HandlerContext context = fixture_.Context();
    return RunZipExtractJob(context, JobRun{"U", 0, ""}) == JobOutcome::kSucceeded;
  }
  std::string Debug(const std::string& message) { return "(U) " + message + "\r\n"; }
  // Lists regular files only, as paths relative to `folder`; empty folders do not show. Sorting is
  // needed because the iteration order is unspecified. A missing folder makes the iterator throw.
  std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(folder));
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  TempDir dir_;
  std::string root_;
  HandlerFixture fixture_;
};

// Number 0 is a folder and therefore taken. Number 1 is a plain file, so it still counts as free,
// is chosen and cannot be created. Once the file is removed, the same number is chosen again and
// works.
TEST_F(ZipExtractJobTest, DatedFolderIsTheNextFreeOneAndIsCreated) {
  fs::create_directories(root_ + "out/20020414.0");
  WriteWholeFile(root_ + "out/20020414.1", "a file does not take the name of a folder");
  Job({{"iUnZipDestType", "1"}, {"sUnzipDest", root_ + "out/"}});
  EXPECT_FALSE(Run()) << "20020414.1 cannot be created as a folder";
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(Debug("Debug:  Unzip: Unable to create dir: " + root_ + "out/20020414.1")));

  fs::remove(root_ + "out/20020414.1");
  EXPECT_TRUE(Run());
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(Debug("Debug:  Unzip: file " + root_ + "in.zip extract to: " + root_ +
                              "out/20020414.1")));
  EXPECT_EQ(Files(root_ + "out/20020414.1"), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
  // The older folder must stay empty: a new run never extracts into a dated folder that was there
  // before.
  EXPECT_TRUE(fs::is_empty(root_ + "out/20020414.0"));
}

TEST_F(ZipExtractJobTest, DestinationFoldersThatCannotBeUsed) {
  // The dated type needs a trailing slash, which this destination lacks.
  Job({{"iUnZipDestType", "1"}, {"sUnzipDest", root_ + "out"}});
  EXPECT_FALSE(Run());
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(Debug("Debug:  Unzip: bad format in dest dir: " + root_ + "out")));

  // The parent folder "no" is missing too, and it must not be created on the way to the failure.
  fixture_.Set("TimedJobs\\U", {{"iUnZipDestType", "0"}, {"sUnzipDest", root_ + "no/out"}});
  EXPECT_FALSE(Run()) << "only one level is created";
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(Debug("Debug:  Unzip: Unable to create dir: " + root_ + "no/out")));
  EXPECT_FALSE(fs::exists(root_ + "no"));

  // Type 0 is still stored from the step before; only the destination changes, to a folder whose
  // parent exists.
  fixture_.Set("TimedJobs\\U", {{"sUnzipDest", root_ + "out"}});
  EXPECT_TRUE(Run());
  EXPECT_EQ(Files(root_ + "out"), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
}

TEST_F(ZipExtractJobTest, AllDatedFoldersTakenFailsWithoutCreatingAny) {
  // Numbers 0 to 255 are the 256 names a day has, so no free one remains.
  for (int n = 0; n <= 255; ++n)
    fs::create_directories(root_ + "out/20020414." + std::to_string(n));
  Job({{"iUnZipDestType", "1"}, {"sUnzipDest", root_ + "out/"}});
  EXPECT_FALSE(Run());
  EXPECT_THAT(
      fixture_.DebugLog(),
      HasSubstr(Debug(
          "Debug:  Unzip: all 256 dated folder names of the day are taken in: " + root_ + "out/")));
  EXPECT_TRUE(Files(root_ + "out").empty());
}

TEST_F(ZipExtractJobTest, EntryNamesSelectUnlessTheListIsEmpty) {
  // All-files is off, but the only list entry is blank, so there is no name to select by and both
  // files come out.
  Job({{"sUnzipDest", root_ + "all"}, {"bUZipAllFiles", "0"}, {"sUZipFile0", ""}});
  EXPECT_TRUE(Run());
  EXPECT_EQ(Files(root_ + "all"), (std::vector<std::string>{"a.txt", "sub/b.txt"}));

  // All-files is still off here, so the one name now limits the run to that file.
  fixture_.Set("TimedJobs\\U", {{"sUnzipDest", root_ + "one"}, {"sUZipFile0", "sub/b.txt"}});
  EXPECT_TRUE(Run());
  EXPECT_EQ(Files(root_ + "one"), (std::vector<std::string>{"sub/b.txt"}));
}

TEST_F(ZipExtractJobTest, StoredOptionsReachTheComponent) {
  fs::create_directories(root_ + "out");
  WriteWholeFile(root_ + "out/a.txt", "mine");
  Job({{"sUnzipDest", root_ + "out"}, {"bUZipDirNames", "0"}});
  EXPECT_TRUE(Run());
  EXPECT_EQ(Files(root_ + "out"), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(ReadWholeFile(root_ + "out/a.txt"), "mine") << "kept without bUZipOverwrite";

  fixture_.Set("TimedJobs\\U", {{"bUZipOverwrite", "1"}});
  EXPECT_TRUE(Run());
  EXPECT_EQ(ReadWholeFile(root_ + "out/a.txt"), "a");
}

TEST_F(ZipExtractJobTest, AMissingArchiveFailsWithItsReason) {
  Job({{"sUnzipFile", root_ + "none.zip"}, {"sUnzipDest", root_ + "out"}});
  EXPECT_FALSE(Run());
  std::string debug = fixture_.DebugLog();
  EXPECT_THAT(debug, HasSubstr(Debug("Debug:  Unzip: failure to unzip: " + root_ + "none.zip")));
  EXPECT_THAT(debug, HasSubstr(Debug("Debug:  Unzip: cannot open the archive " + root_ +
                                     "none.zip: No such file")));
}

// A refused entry does not stop the others: good.txt is still extracted, yet the job fails.
// Followed literally, "../evil.txt" below out would land next to that folder, which is where the
// test looks for it.
TEST_F(ZipExtractJobTest, ZipSlipEntriesAreLoggedAndFailTheJob) {
  ASSERT_EQ(RunToEnd({"/usr/bin/python3", "-c",
                      "import sys, zipfile\n"
                      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                      "    z.writestr('good.txt', 'good')\n"
                      "    z.writestr('../evil.txt', 'evil')\n",
                      root_ + "slip.zip"}),
            0);
  Job({{"sUnzipFile", root_ + "slip.zip"}, {"sUnzipDest", root_ + "out"}});
  EXPECT_FALSE(Run());
  EXPECT_EQ(Files(root_ + "out"), std::vector<std::string>{"good.txt"});
  EXPECT_FALSE(fs::exists(root_ + "evil.txt"));
  EXPECT_THAT(fixture_.JobLog(),
              HasSubstr("(U) Job  Unzip: entry refused, it would be written outside " + root_ +
                        "out: ../evil.txt\r\n"));
  EXPECT_THAT(fixture_.DebugLog(), HasSubstr(Debug("Debug:  Unzip: 1 entries of " + root_ +
                                                   "slip.zip not extracted, 1 of them refused")));
}

TEST_F(ZipExtractJobTest, AZipBombStopsAtTheByteLimitWithALineAndLeavesNoPartialFile) {
  // 5 MiB of zeros pack into a few KiB; the limit lowered to 1 MiB shows what a 1 GiB file
  // would do against the default.
  ASSERT_EQ(RunToEnd({"sh", "-c",
                      "cd " + root_ + "src && head -c 5242880 /dev/zero > zeros && " +
                          "zip -q ../bomb.zip a.txt zeros && rm zeros"}),
            0);
  // The packed size is far below the 1 MiB limit, so a stop can only come from counting the
  // unpacked bytes.
  ASSERT_LT(fs::file_size(root_ + "bomb.zip"), 64u * 1024);
  fs::create_directories(root_ + "out");
  Job({{"sUnzipFile", root_ + "bomb.zip"}, {"sUnzipDest", root_ + "out"}});
  // 1 shifted left by 20 bits is the 1048576 of the expected line; zeros has 5242880 bytes and
  // passes it partway, while a.txt, packed before it, fits.
  fixture_.Set("Config", {{"iUnzipMaxMB", "1"}});
  EXPECT_FALSE(Run());
  EXPECT_THAT(fixture_.JobLog(),
              HasSubstr(Debug("Job  Unzip: extracting " + root_ +
                              "bomb.zip would write more than 1048576 bytes: stopped, the partial "
                              "file zeros removed")));
  // What came before the limit stays; the partial file and its temporary name are gone.
  EXPECT_EQ(TreeOf(root_ + "out"), std::vector<std::string>{"a.txt"});
}

TEST_F(ZipExtractJobTest, AnArchiveWithMoreEntriesThanTheLimitExtractsNothing) {
  fs::create_directories(root_ + "out");
  Job({{"sUnzipDest", root_ + "out"}});
  // One less than the entries a.txt, sub/ and sub/b.txt. The count must be checked before the
  // first write, as the empty tree shows.
  fixture_.Set("Config", {{"iUnzipMaxEntries", "2"}});
  EXPECT_FALSE(Run());
  EXPECT_THAT(
      fixture_.JobLog(),
      HasSubstr(Debug("Job  Unzip: " + root_ +
                      "in.zip holds 3 entries, more than the 2 allowed: nothing extracted")));
  EXPECT_EQ(TreeOf(root_ + "out"), std::vector<std::string>{});

  // A count equal to the limit is allowed; only more than that is stopped.
  fixture_.Set("Config", {{"iUnzipMaxEntries", "3"}});
  EXPECT_TRUE(Run());
  EXPECT_EQ(Files(root_ + "out"), (std::vector<std::string>{"a.txt", "sub/b.txt"}));
}

}  // namespace
}  // namespace vx
