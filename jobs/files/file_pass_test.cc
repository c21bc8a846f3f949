/*
 * Runs copy, move and delete passes over real files under the fixture's home, then checks the
 * return value, the file trees and the exact text of the logs. Each test builds its input in `in`,
 * starts the pass through `Run`, or directly where subfolders are walked, and reads the outcome
 * back from `out` and from the logs. The dates in log lines and in unique names come from the
 * fixture's clock, which a test may move.
 */
#include "jobs/files/file_pass.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "jobs/files/file_dates.h"
#include "platform/file_info.h"
#include "platform/local_time.h"
#include "testing/handler_fixture.h"
#include "testing/temp_dir.h"
#include "testing/test_name.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class FilePassTest : public ::testing::Test {
 protected:
  FilePassTest() {
    fs::create_directory(Path("in"));
    fs::create_directory(Path("out"));
  }
  std::string Path(const std::string& name) const { return fixture_.home() + "/" + name; }
  // Takes the settings by value, so the caller's copy keeps its own job name while the pass runs
  // as "Job", the name the expected log lines contain. With `recycle` on, deleted files go to
  // Trash under the home.
  bool Run(PassOperation operation, PassSettings settings, bool recycle = false) {
    HandlerContext handler = fixture_.Context(recycle);
    settings.job_name = "Job";
    return ProcessMatchingFiles(handler, operation, settings);
  }

  HandlerFixture fixture_;
};

// `what` names the test case and `word` is the verb expected in the failure line.
struct NoMatchCase {
  const char* what;
  PassOperation operation;
  const char* word;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// rather than the bytes of the struct.
void PrintTo(const NoMatchCase& c, std::ostream* os) { *os << c.what; }

class FilePassNoMatchTest : public FilePassTest,
                            public ::testing::WithParamInterface<NoMatchCase> {};

TEST_P(FilePassNoMatchTest, FailsWithItsLineUnlessTold) {
  const NoMatchCase& c = GetParam();
  // Folders, hidden files and FIFOs are no matches.
  fs::create_directory(Path("in/folder.txt"));
  // All four entries end in .txt, so the pattern fits them by name; only the leading dot or the
  // kind of entry can rule them out.
  WriteWholeFile(Path("in/.hidden.txt"), "h");
  ASSERT_EQ(mkfifo(Path("in/pipe.txt").c_str(), 0600), 0);
  // in/gone is not created, so this link leads nowhere and counts as no match either.
  fs::create_symlink(Path("in/gone"), Path("in/dangling.txt"));
  std::string pattern = Path("in/*.txt");

  // The tolerant run goes first, because the job log can be shown to be empty only before the
  // failing run writes its line.
  EXPECT_TRUE(
      Run(c.operation, {.pattern = pattern, .target = Path("out/"), .no_match_success = true}));
  EXPECT_EQ(fixture_.JobLog(), "");
  EXPECT_FALSE(Run(c.operation, {.pattern = pattern, .target = Path("out/")}));
  EXPECT_EQ(fixture_.JobLog(), "2002-04-14 10:05:30 am <svc> (Job) Job . " + std::string(c.word) +
                                   " failed, " + pattern + " not found\r\n");
  EXPECT_EQ(TreeOf(Path("out")), std::vector<std::string>{});
  EXPECT_EQ(TreeOf(Path("in")).size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilePassNoMatchTest,
                         ::testing::Values(NoMatchCase{"delete", PassOperation::kDelete, "delete"},
                                           NoMatchCase{"copy", PassOperation::kCopy, "copy"},
                                           NoMatchCase{"move", PassOperation::kMove, "move"}),
                         NameFromWhat());

// The logged sizes are byte counts, 4 for "aaaa" and 2 for "bb". The whole log is compared, so an
// entry for c.dat or a change of order would fail the test.
TEST_F(FilePassTest, CopyLogsEachFileWithItsSize) {
  WriteWholeFile(Path("in/a.txt"), "aaaa");
  WriteWholeFile(Path("in/b.txt"), "bb");
  WriteWholeFile(Path("in/c.dat"), "c");
  EXPECT_TRUE(Run(PassOperation::kCopy, {.pattern = Path("in/*.txt"), .target = Path("out/")}));
  EXPECT_EQ(TreeOf(Path("out")), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(fixture_.OperationLog(), "Job\tFile Copy\t" + Path("in/a.txt") + "\t" +
                                         Path("out/a.txt") + "\t4\tsuccess\t\r\n" +
                                         "Job\tFile Copy\t" + Path("in/b.txt") + "\t" +
                                         Path("out/b.txt") + "\t2\tsuccess\t\r\n");
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr("(Job) Debug: . File: " + Path("in/a.txt") + " copy successful\r\n"));
}

// Without a trailing slash the target is a file name, so both matches are written to out/all, and
// b.txt, taken second, overwrites what a.txt left.
TEST_F(FilePassTest, APatternCopiedOntoOneFileNameLeavesTheLast) {
  WriteWholeFile(Path("in/a.txt"), "first");
  WriteWholeFile(Path("in/b.txt"), "last");
  EXPECT_TRUE(Run(PassOperation::kCopy, {.pattern = Path("in/*.txt"), .target = Path("out/all")}));
  EXPECT_EQ(TreeOf(Path("out")), std::vector<std::string>{"all"});
  EXPECT_EQ(ReadWholeFile(Path("out/all")), "last");
}

TEST_F(FilePassTest, TargetCaseChangesTheFileNameOnly) {
  WriteWholeFile(Path("in/a.txt"), "a");
  // `out` exists as well, so a pass that changed the case of the whole path would write there and
  // leave `Out` without the file.
  fs::create_directory(Path("Out"));
  EXPECT_TRUE(Run(PassOperation::kCopy,
                  {.pattern = Path("in/a.txt"), .target = Path("Out/"), .target_case = 2}));
  EXPECT_EQ(TreeOf(Path("Out")), std::vector<std::string>{"A.TXT"});
  EXPECT_TRUE(
      Run(PassOperation::kCopy,
          {.pattern = Path("in/a.txt"), .target = Path("Out/MiXed.Txt"), .target_case = 1}));
  EXPECT_EQ(TreeOf(Path("Out")), (std::vector<std::string>{"A.TXT", "mixed.txt"}));
}

TEST_F(FilePassTest, UniqueNamesAreDatedAndLogged) {
  WriteWholeFile(Path("in/a.txt"), "a");
  WriteWholeFile(Path("in/b.txt"), "b");
  EXPECT_TRUE(Run(PassOperation::kCopy,
                  {.pattern = Path("in/*.txt"), .target = Path("out/"), .unique_names = true}));
  // Both names begin with 020414, from the clock's date 2002-04-14. b.txt gets .001 because a.txt
  // already holds .000.
  EXPECT_EQ(TreeOf(Path("out")), (std::vector<std::string>{"02041400.000", "02041400.001"}));
  EXPECT_EQ(ReadWholeFile(Path("out/02041400.001")), "b");
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr("(Job) Debug: . File: " + Path("in/b.txt") +
                        " copy successful to: " + Path("out/02041400.001") + "\r\n"));
}

TEST_F(FilePassTest, DeleteLogsEachFile) {
  WriteWholeFile(Path("in/a.log"), "a");
  WriteWholeFile(Path("in/keep.txt"), "k");
  EXPECT_TRUE(Run(PassOperation::kDelete, {.pattern = Path("in/*.log")}));
  EXPECT_EQ(TreeOf(Path("in")), std::vector<std::string>{"keep.txt"});
  // A deletion has no target and no size to report: those columns hold a blank and a question
  // mark.
  EXPECT_EQ(fixture_.OperationLog(),
            "Job\tFile Delt\t" + Path("in/a.log") + "\t \t?\tsuccess\t\r\n");
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr("(Job) Debug: . File: " + Path("in/a.log") + " delete successful\r\n"));
}

TEST_F(FilePassTest, MoveWhoseCopyFailsLeavesTheSource) {
  WriteWholeFile(Path("in/a.txt"), "a");
  EXPECT_FALSE(
      Run(PassOperation::kMove, {.pattern = Path("in/*.txt"), .target = Path("missing/")}));
  EXPECT_EQ(TreeOf(Path("in")), std::vector<std::string>{"a.txt"});
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr("(Job) Debug: . File: " + Path("in/a.txt") + " move failed\r\n"));
  // "move/delete" lines come from the second deletion attempt, which is for files already copied,
  // so a failed copy must not produce one.
  EXPECT_THAT(fixture_.DebugLog(), Not(HasSubstr("move/delete")));
  EXPECT_EQ(fixture_.OperationLog(), "");  // a move writes no entry
}

TEST_F(FilePassTest, MoveTriesAFailedDeletionOnceMore) {
  WriteWholeFile(Path("in/a.txt"), "a");
  WriteWholeFile(Path("in/b.txt"), "b");
  // A plain file stands where the Trash folder should be, so with recycling on the copies succeed
  // and the deletions fail.
  WriteWholeFile(Path("Trash"), "a Trash that cannot be used");
  EXPECT_FALSE(
      Run(PassOperation::kMove, {.pattern = Path("in/*.txt"), .target = Path("out/")}, true));
  EXPECT_EQ(TreeOf(Path("in")), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(TreeOf(Path("out")), (std::vector<std::string>{"a.txt", "b.txt"}));
  std::string debug = fixture_.DebugLog();
  size_t move_failed = debug.find("Debug: . File: " + Path("in/b.txt") + " move failed\r\n");
  size_t retried = debug.find("Debug: . File: " + Path("in/a.txt") + " move/delete failed\r\n");
  ASSERT_NE(move_failed, std::string::npos) << debug;
  ASSERT_NE(retried, std::string::npos) << debug;
  EXPECT_LT(move_failed, retried);  // the second attempt comes after the last file

  // With the obstacle gone the same move succeeds, although `out` still holds both copies from the
  // first attempt: it writes over them and sends the sources to Trash/files.
  fs::remove(Path("Trash"));
  EXPECT_TRUE(
      Run(PassOperation::kMove, {.pattern = Path("in/*.txt"), .target = Path("out/")}, true));
  EXPECT_EQ(TreeOf(Path("in")), std::vector<std::string>{});
  EXPECT_EQ(TreeOf(Path("Trash/files")), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(FilePassTest, NamesAreBytes) {
  const std::vector<std::string> names = {"-dash.txt", "a b.txt", "q\"uo'te.txt", "x*.txt",
                                          "\xff\xfe.txt"};
  // Each file holds its own name, so reading a copy back also shows that it came from the right
  // source.
  for (const std::string& name : names) WriteWholeFile(Path("in/" + name), name);
  // "x*.txt" is a name here, not a pattern: deleting it must not take "xylo.txt" along.
  WriteWholeFile(Path("in/xylo.txt"), "stays");
  fs::create_directory(Path("mid"));

  PassSettings copy{.pattern = Path("in/*.txt"), .target = Path("out/")};
  EXPECT_TRUE(Run(PassOperation::kCopy, copy));
  for (const std::string& name : names) EXPECT_EQ(ReadWholeFile(Path("out/" + name)), name);
  EXPECT_THAT(fixture_.OperationLog(), HasSubstr("\t" + Path("out/\xff\xfe.txt") + "\t"));

  // `\?` is a plain question mark in a string literal and matches one character: x*.txt fits,
  // xylo.txt does not. A pass that used the matched name as a pattern again when removing the
  // source would take xylo.txt too.
  EXPECT_TRUE(Run(PassOperation::kMove, {.pattern = Path("out/x\?.txt"), .target = Path("mid/")}));
  EXPECT_TRUE(Run(PassOperation::kMove, {.pattern = Path("out/-*"), .target = Path("mid/")}));
  EXPECT_EQ(TreeOf(Path("mid")), (std::vector<std::string>{"-dash.txt", "x*.txt"}));
  EXPECT_TRUE(fs::exists(Path("out/xylo.txt")));

  EXPECT_TRUE(Run(PassOperation::kDelete, {.pattern = Path("mid/?\?.txt")}));
  EXPECT_EQ(TreeOf(Path("mid")), std::vector<std::string>{"-dash.txt"});
  EXPECT_TRUE(fs::exists(Path("out/xylo.txt")));
}

TEST_F(FilePassTest, AgeFiltersSkipFilesWithTheirLine) {
  // Creation times cannot be set: the clock stands 100 days after the files were made, so
  // that only the last-write times, which can be set, keep a file new.
  WriteWholeFile(Path("in/new.txt"), "n");
  WriteWholeFile(Path("in/old.txt"), "o");
  LocalDateTime born = LocalTimeOf(StatFile(Path("in/new.txt"))->created_ns);
  LocalDateTime today = LocalDateTime::FromDayNumber(born.DayNumber() + 100);
  fixture_.clock().Set(today.PlusMilliseconds(10 * 3'600'000));
  SetModified(Path("in/new.txt"), *InstantOf(LocalDateTime::FromDayNumber(today.DayNumber() - 2)));
  SetModified(Path("in/old.txt"), *InstantOf(LocalDateTime::FromDayNumber(today.DayNumber() - 30)));

  // new.txt was written 2 days back, within the 7 allowed, and is copied. old.txt at 30 days is
  // left out, and leaving it out does not make the pass fail.
  EXPECT_TRUE(Run(PassOperation::kCopy,
                  {.pattern = Path("in/*.txt"), .target = Path("out/"), .new_days = 7}));
  EXPECT_EQ(TreeOf(Path("out")), std::vector<std::string>{"new.txt"});
  EXPECT_THAT(fixture_.DebugLog(), HasSubstr("(Job) Debug: . Excluding file: old.txt created: "));
  // The age counts from the start of the day: the clock stands at 10:00, which would give about
  // 30.42, yet the line shows 30.00.
  EXPECT_THAT(fixture_.DebugLog(), HasSubstr(" modified:    30.00 date compare: 6\r\n"));

  // Back on the day the files were made, their creation is new: the last-write times decide.
  fixture_.clock().Set(born);
  // The times set above, 98 and 70 days after creation, would now lie in the future, so both files
  // get new ones.
  LocalDateTime born_day = LocalDateTime::FromDayNumber(born.DayNumber());
  SetModified(Path("in/new.txt"),
              *InstantOf(LocalDateTime::FromDayNumber(born_day.DayNumber() - 2)));
  SetModified(Path("in/old.txt"),
              *InstantOf(LocalDateTime::FromDayNumber(born_day.DayNumber() - 30)));
  // This limit works the other way: old.txt at 30 days is past the 10 and goes, new.txt at 2 days
  // stays.
  EXPECT_TRUE(Run(PassOperation::kDelete, {.pattern = Path("in/*.txt"), .old_days = 10}));
  EXPECT_EQ(TreeOf(Path("in")), std::vector<std::string>{"new.txt"});
}

TEST_F(FilePassTest, SubfoldersAreCopiedLevelByLevel) {
  fs::create_directories(Path("in/sub/deep"));
  fs::create_directories(Path("in/.hidden"));
  WriteWholeFile(Path("in/top.txt"), "t");
  WriteWholeFile(Path("in/top.dat"), "not in the top pattern");
  WriteWholeFile(Path("in/sub/b.dat"), "b");
  WriteWholeFile(Path("in/sub/deep/c"), "c");
  WriteWholeFile(Path("in/.hidden/x"), "x");
  // Following this link would copy the contents of `sub` again under out/link. The exact tree
  // below shows that it is passed over, as is the hidden folder.
  fs::create_directory_symlink(Path("in/sub"), Path("in/link"));
  HandlerContext handler = fixture_.Context();
  PassSettings settings{.job_name = "Job", .pattern = Path("in/*.txt"), .target = Path("out/")};

  // The first call takes the top folder's files by the job's own pattern, the second takes the
  // folders below with *.*, which is why b.dat is copied and top.dat is not. That pattern also
  // fits `c`, a name without a dot.
  EXPECT_TRUE(ProcessMatchingFiles(handler, PassOperation::kCopy, settings));
  EXPECT_TRUE(ProcessSubfolders(handler, Path("in/"), Path("out/"), settings));
  EXPECT_EQ(TreeOf(Path("out")),
            (std::vector<std::string>{"sub", "sub/b.dat", "sub/deep", "sub/deep/c", "top.txt"}));

  // A subfolder without files is a pattern that matches nothing.
  fs::create_directories(Path("in/empty"));
  // `sub` still has files to copy, but one subfolder without a match is enough to make the whole
  // walk return false.
  EXPECT_FALSE(ProcessSubfolders(handler, Path("in/"), Path("out/"), settings));
  EXPECT_THAT(fixture_.JobLog(),
              HasSubstr("(Job) Job . copy failed, " + Path("in/empty/*.*") + " not found\r\n"));
  settings.no_match_success = true;
  EXPECT_TRUE(ProcessSubfolders(handler, Path("in/"), Path("out/"), settings));
}

}  // namespace
}  // namespace vx
