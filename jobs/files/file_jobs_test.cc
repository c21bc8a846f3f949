// The file operation jobs through their handlers, on temporary trees, with their values in a
// real store.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs/files/copy_job.h"
#include "jobs/files/create_job.h"
#include "jobs/files/delete_job.h"
#include "jobs/files/file_dates.h"
#include "jobs/files/move_job.h"
#include "jobs/files/rename_job.h"
#include "platform/file_handle.h"
#include "platform/file_info.h"
#include "platform/local_time.h"
#include "testing/handler_fixture.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using Values = std::vector<std::pair<std::string, std::string>>;

// Each test works in its own home folder, where the constructor has made an empty "in" for the
// sources. Tests give a job's values by name, run the handler, and then compare folder trees, file
// contents and logs.
class FileJobsTest : public ::testing::Test {
 protected:
  FileJobsTest() { fs::create_directory(Path("in")); }
  std::string Path(const std::string& name) const { return fixture_.home() + "/" + name; }

  // Runs `handler` on the job "J" with these values; true when it succeeded.
  bool Run(JobHandler handler, const Values& values, bool recycle = false) {
    // Values stay in the store between calls in one test. A second Run therefore changes only the
    // values it names and inherits the rest from the first.
    fixture_.Set("TimedJobs\\J", {{"sJobName", "J"}});
    // Set one at a time in list order, so when a name occurs twice the later value counts.
    for (const auto& [name, value] : values) fixture_.Set("TimedJobs\\J", {{name, value}});
    HandlerContext context = fixture_.Context(recycle);
    return handler(context, JobRun{"J", 0, ""}) == JobOutcome::kSucceeded;
  }
  // The end of a log line, from the job name in brackets to the line break. Searching for it
  // proves that nothing follows the message.
  std::string JobLine(const std::string& message) const { return "(J) " + message + "\r\n"; }

  HandlerFixture fixture_;
};

TEST_F(FileJobsTest, DeleteWithAMissingPatternThenASingleFile) {
  WriteWholeFile(Path("in/x.dat"), "x");
  // The pattern finds nothing and fails, but the single file after it is deleted, and the last
  // entry gives the job its success.
  EXPECT_TRUE(Run(RunDeleteJob, {{"sSysSourceFileName0", Path("in/*.log")},
                                 {"sSysSourceFileName1", Path("in/x.dat")}}));
  EXPECT_THAT(fixture_.JobLog(),
              HasSubstr(JobLine("Job . delete failed, " + Path("in/*.log") + " not found")));
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug: . File: " + Path("in/x.dat") + " delete successful")));
  EXPECT_EQ(TreeOf(Path("in")), std::vector<std::string>{});
  // No file-operation entry for a single deletion.
  EXPECT_EQ(fixture_.OperationLog(), "");
  // The last entry decides.
  EXPECT_FALSE(
      Run(RunDeleteJob, {{"sSysSourceFileName0", Path("in/gone")}, {"sSysSourceFileName1", ""}}));
}

TEST_F(FileJobsTest, DeletedItemsGoToTheTrashAndCanBeRestored) {
  fs::create_directories(Path("in/folder/deeper"));
  WriteWholeFile(Path("in/folder/deeper/f"), "kept safe");
  WriteWholeFile(Path("in/a b.log"), "log");
  // The trailing true turns the recycle bin on. One entry goes through the pattern pass and the
  // other is deleted as a whole folder, so both ways into the Trash are covered.
  EXPECT_TRUE(
      Run(RunDeleteJob,
          {{"sSysSourceFileName0", Path("in/*.log")}, {"sSysSourceFileName1", Path("in/folder")}},
          true));
  EXPECT_EQ(TreeOf(Path("in")), std::vector<std::string>{});
  // The info files hold the resolved path, which differs from the home path when a link leads to
  // the temporary folder.
  std::string real_in = fs::canonical(Path("in")).string();
  EXPECT_EQ(ReadWholeFile(Path("Trash/info/folder.trashinfo")),
            "[Trash Info]\nPath=" + real_in + "/folder\nDeletionDate=2002-04-14T10:05:30\n");
  // The space is written as %20 in the Path line only; the names of the info file and of the
  // stored item keep it. The deletion date is the time of the fixture's clock, not of the machine.
  EXPECT_EQ(ReadWholeFile(Path("Trash/info/a b.log.trashinfo")),
            "[Trash Info]\nPath=" + real_in + "/a%20b.log\nDeletionDate=2002-04-14T10:05:30\n");

  // Restoring is moving the item back to the path its info names.
  fs::rename(Path("Trash/files/folder"), real_in + "/folder");
  fs::rename(Path("Trash/files/a b.log"), real_in + "/a b.log");
  EXPECT_EQ(ReadWholeFile(Path("in/folder/deeper/f")), "kept safe");
  EXPECT_EQ(ReadWholeFile(Path("in/a b.log")), "log");
}

TEST_F(FileJobsTest, CreateEmptiesAnExistingFile) {
  WriteWholeFile(Path("in/ten"), "0123456789");
  // One source exists with ten bytes and the other does not exist; both must end as empty files.
  EXPECT_TRUE(Run(RunCreateJob, {{"sSysSourceFileName0", Path("in/ten")},
                                 {"sSysSourceFileName1", Path("in/new")}}));
  EXPECT_EQ(fs::file_size(Path("in/ten")), 0u);
  EXPECT_EQ(fs::file_size(Path("in/new")), 0u);
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug: . File: " + Path("in/ten") + " create successful")));
  // The empty second entry replaces the one stored by the first Run and ends the list, so the file
  // in the missing folder is the last entry and decides the result.
  EXPECT_FALSE(
      Run(RunCreateJob, {{"sSysSourceFileName0", Path("missing/x")}, {"sSysSourceFileName1", ""}}));
}

TEST_F(FileJobsTest, CreateCanLeaveAnExistingFileAsItIs) {
  WriteWholeFile(Path("in/ten"), "0123456789");
  // The flag skips only the truncation: the missing file is still created, and the existing one
  // keeps its ten bytes.
  EXPECT_TRUE(Run(RunCreateJob, {{"sSysSourceFileName0", Path("in/ten")},
                                 {"sSysSourceFileName1", Path("in/new")},
                                 {"bCreateKeepExisting", "1"}}));
  EXPECT_EQ(ReadWholeFile(Path("in/ten")), "0123456789");
  EXPECT_EQ(fs::file_size(Path("in/new")), 0u);
  // Keeping existing files does not hide a file that cannot be opened or created.
  EXPECT_FALSE(Run(RunCreateJob, {{"sSysSourceFileName0", Path("missing/x")},
                                  {"sSysSourceFileName1", ""},
                                  {"bCreateKeepExisting", "1"}}));
}

TEST_F(FileJobsTest, CopyOfAPatternToAFolderWithoutSlash) {
  WriteWholeFile(Path("in/a.txt"), "a");
  WriteWholeFile(Path("in/b.txt"), "b");
  // "out" neither exists nor ends in a slash. The "*" in the source makes ResolveCopyTarget treat
  // it as a folder, add the slash and create it.
  EXPECT_TRUE(Run(RunCopyJob, {{"sSysSourceFileName0", Path("in/*.txt")},
                               {"sSysTargetFileName0", Path("out")}}));
  EXPECT_EQ(TreeOf(Path("out")), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(FileJobsTest, CopyOfOneFileToAFileName) {
  WriteWholeFile(Path("in/a.txt"), "a");
  fs::create_directory(Path("out"));
  // With no "*" in the source and no slash at the end of the target, the target stays a file name
  // although its parent folder exists.
  EXPECT_TRUE(Run(RunCopyJob, {{"sSysSourceFileName0", Path("in/a.txt")},
                               {"sSysTargetFileName0", Path("out/b.txt")}}));
  EXPECT_EQ(TreeOf(Path("out")), std::vector<std::string>{"b.txt"});
}

TEST_F(FileJobsTest, DatedTargetTwiceOnOneDay) {
  WriteWholeFile(Path("in/a.txt"), "a");
  fs::create_directory(Path("bak"));
  Values job = {{"sSysSourceFileName0", Path("in/*.txt")},
                {"sSysTargetFileName0", Path("bak/<date>ignored")}};
  EXPECT_TRUE(Run(RunCopyJob, job));
  EXPECT_TRUE(Run(RunCopyJob, job));
  // The clock does not move between the runs. The first creates 02041400, and the second finds
  // that folder taken and goes on to 02041401. The text after "<date>" appears nowhere.
  EXPECT_EQ(TreeOf(Path("bak")),
            (std::vector<std::string>{"02041400", "02041400/a.txt", "02041401", "02041401/a.txt"}));
}

TEST_F(FileJobsTest, DeleteSourceAfterAFailedFileDeletesNothing) {
  WriteWholeFile(Path("in/a.txt"), "a");
  WriteWholeFile(Path("in/b.txt"), "b");
  fs::create_directories(Path("out/a.txt"));  // a folder where the copy of a.txt must go
  // The value bStopAfterFail is not set here, and the checks further down show that the job then
  // stops after a failure.
  EXPECT_FALSE(Run(RunCopyJob, {{"sSysSourceFileName0", Path("in/*.txt")},
                                {"sSysTargetFileName0", Path("out/")},
                                {"bFileDelSource", "1"}}));
  // Deleting sources depends on the whole copy: b.txt stays too, although a.txt alone was blocked.
  EXPECT_EQ(TreeOf(Path("in")), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_THAT(fixture_.OperationLog(), HasSubstr("File Copy\t" + Path("in/a.txt") + "\t" +
                                                 Path("out/a.txt") + "\t?\tfailure\t\r\n"));

  // With bStopAfterFail the second source entry is never copied.
  WriteWholeFile(Path("in/c.dat"), "c");
  // Adds a second source to the stored job. The first still fails on the folder out/a.txt, so this
  // one is not reached.
  EXPECT_FALSE(Run(RunCopyJob, {{"sSysSourceFileName1", Path("in/c.dat")}}));
  EXPECT_FALSE(fs::exists(Path("out/c.dat")));
  // Without it the last pair succeeds and the job with it, but no source is deleted.
  EXPECT_TRUE(Run(RunCopyJob, {{"bStopAfterFail", "0"}}));
  EXPECT_TRUE(fs::exists(Path("out/c.dat")));
  EXPECT_EQ(TreeOf(Path("in")), (std::vector<std::string>{"a.txt", "b.txt", "c.dat"}));
}

TEST_F(FileJobsTest, DeleteSourceRemovesExactlyTheFilesTheAgeFilterCopied) {
  WriteWholeFile(Path("in/new.log"), "n");
  WriteWholeFile(Path("in/old.log"), "o");
  // The creation time comes from the real clock, unlike the fixture's. Placing the fixture's clock
  // 100 days after it leaves room for modification dates that lie 3 and 20 days back but still
  // after the creation.
  LocalDateTime born = LocalTimeOf(StatFile(Path("in/new.log"))->created_ns);
  int64_t today = born.DayNumber() + 100;
  fixture_.clock().Set(LocalDateTime::FromDayNumber(today).PlusMilliseconds(3'600'000));
  for (auto [name, days] : {std::pair{"in/new.log", 3}, std::pair{"in/old.log", 20}}) {
    std::optional<FileHandle> file = FileHandle::OpenForWriting(Path(name));
    // Dates each file at midnight, while the clock stands at one in the morning, so the ages are 3
    // and 20 days plus an hour, well away from the limit of 7.
    ASSERT_TRUE(file->SetModified(*InstantOf(LocalDateTime::FromDayNumber(today - days))));
  }
  EXPECT_TRUE(Run(RunCopyJob, {{"sSysSourceFileName0", Path("in/*.log")},
                               {"sSysTargetFileName0", Path("out/")},
                               {"bFileDelSource", "1"},
                               {"iDaysSelNum", "7"}}));
  // Only the file changed within the last 7 days is copied, and exactly that file is then missing
  // from the source folder.
  EXPECT_EQ(TreeOf(Path("out")), std::vector<std::string>{"new.log"});
  EXPECT_EQ(TreeOf(Path("in")), std::vector<std::string>{"old.log"});
}

// Without subfolders an empty match fails the job, and the message comes from the deletion, not
// from the copy. With subfolders the same job succeeds and the deletion failure shows only in the
// debug log.
TEST_F(FileJobsTest, DeleteSourceOfAPatternThatMatchesNothing) {
  Values job = {{"sSysSourceFileName0", Path("in/*.log")},
                {"sSysTargetFileName0", Path("out/")},
                {"bFileDelSource", "1"}};
  EXPECT_FALSE(Run(RunCopyJob, job));
  EXPECT_THAT(fixture_.JobLog(),
              HasSubstr(JobLine("Job . delete failed, " + Path("in/*.log") + " not found")));
  EXPECT_THAT(fixture_.JobLog(), Not(HasSubstr("copy failed")));

  // Extends the same value list, so the second run differs from the first in this flag alone.
  job.push_back({"bFileDoSubdirs", "1"});
  EXPECT_TRUE(Run(RunCopyJob, job));
  EXPECT_THAT(fixture_.DebugLog(), HasSubstr(JobLine("Debug: . Source file: " + Path("in/*.log") +
                                                     " deletion failure")));
}

TEST_F(FileJobsTest, CopyWithSubfoldersAndSourceDeletion) {
  fs::create_directories(Path("in/sub/deep"));
  WriteWholeFile(Path("in/a.txt"), "a");
  WriteWholeFile(Path("in/sub/b"), "b");
  WriteWholeFile(Path("in/sub/deep/c.dat"), "c");
  // The pattern "*.*" also takes names without a dot, as the file "b" and the folder "sub" show.
  EXPECT_TRUE(Run(RunCopyJob, {{"sSysSourceFileName0", Path("in/*.*")},
                               {"sSysTargetFileName0", Path("out/")},
                               {"bFileDoSubdirs", "1"},
                               {"bFileDelSource", "1"}}));
  EXPECT_EQ(TreeOf(Path("out")),
            (std::vector<std::string>{"a.txt", "sub", "sub/b", "sub/deep", "sub/deep/c.dat"}));
  // The subfolders go together with their files; no empty "sub" or "deep" is left behind.
  EXPECT_EQ(TreeOf(Path("in")), std::vector<std::string>{});
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug: . Source file: " + Path("in/*.*") + " deleted")));
}

TEST_F(FileJobsTest, CopyWithSubfoldersDeletesOnlyTheSourcesItCopied) {
  fs::create_directories(Path("in/sub/.private"));
  fs::create_directories(Path("in/.cache"));
  // Each file holds its own name as content. The set mixes visible, hidden and old files at the
  // top level and in subfolders.
  for (const char* name : {"in/a.txt", "in/.hidden", "in/old.log", "in/sub/b", "in/sub/.h",
                           "in/sub/old.dat", "in/sub/.private/p", "in/.cache/c"}) {
    WriteWholeFile(Path(name), name);
  }
  LocalDateTime born = LocalTimeOf(StatFile(Path("in/a.txt"))->created_ns);
  int64_t today = born.DayNumber() + 100;
  fixture_.clock().Set(LocalDateTime::FromDayNumber(today).PlusMilliseconds(3'600'000));
  for (const char* name : {"in/a.txt", "in/.hidden", "in/old.log", "in/sub/b", "in/sub/.h",
                           "in/sub/old.dat", "in/sub/.private/p", "in/.cache/c"}) {
    // Names with "old" are dated 20 days back, the others 3. The hidden files are thus young
    // enough for the age filter, so only their being hidden can keep them out of the copy.
    int days = std::string(name).find("old") != std::string::npos ? 20 : 3;
    std::optional<FileHandle> file = FileHandle::OpenForWriting(Path(name));
    ASSERT_TRUE(file->SetModified(*InstantOf(LocalDateTime::FromDayNumber(today - days))));
  }
  EXPECT_TRUE(Run(RunCopyJob, {{"sSysSourceFileName0", Path("in/*.*")},
                               {"sSysTargetFileName0", Path("out/")},
                               {"bFileDoSubdirs", "1"},
                               {"bFileDelSource", "1"},
                               {"iDaysSelNum", "7"}}));
  // Of the eight files just two are copied, and no folder is made for the hidden ones.
  EXPECT_EQ(TreeOf(Path("out")), (std::vector<std::string>{"a.txt", "sub", "sub/b"}));
  // Hidden files, hidden folders and the files the age filter passed over stay.
  EXPECT_EQ(TreeOf(Path("in")),
            (std::vector<std::string>{".cache", ".cache/c", ".hidden", "old.log", "sub", "sub/.h",
                                      "sub/.private", "sub/.private/p", "sub/old.dat"}));
}

TEST_F(FileJobsTest, ACopyReplacesALinkPlantedAtItsTargetInsteadOfWritingThroughIt) {
  WriteWholeFile(Path("in/a.txt"), "copied");
  WriteWholeFile(Path("victim"), "root only");
  fs::create_directory(Path("out"));
  // The target name already exists as a link to a file outside the target folder, and opening it
  // for writing would change that file.
  fs::create_symlink(Path("victim"), Path("out/a.txt"));
  EXPECT_TRUE(Run(RunCopyJob, {{"sSysSourceFileName0", Path("in/a.txt")},
                               {"sSysTargetFileName0", Path("out/")}}));
  EXPECT_EQ(ReadWholeFile(Path("victim")), "root only");
  // The link itself is gone and a regular file stands in its place.
  EXPECT_FALSE(fs::is_symlink(Path("out/a.txt")));
  EXPECT_EQ(ReadWholeFile(Path("out/a.txt")), "copied");
}

TEST_F(FileJobsTest, NewerOnlyWithEqualDatesFails) {
  WriteWholeFile(Path("in/a.txt"), "a");
  Values job = {{"sSysSourceFileName0", Path("in/a.txt")},
                {"sSysTargetFileName0", Path("out/")},
                {"bFileNewerOnly", "1"},
                {"bFileSetOrigDate", "1"}};
  // The first run finds no target and copies. With bFileSetOrigDate the copy takes the source's
  // date, which sets up equal dates for the second run.
  EXPECT_TRUE(Run(RunCopyJob, job));
  EXPECT_EQ(GetFileDate(Path("out/a.txt")), GetFileDate(Path("in/a.txt")));
  EXPECT_FALSE(Run(RunCopyJob, job));
  // The brackets in this line are empty instead of holding the job name, so JobLine cannot be used
  // to search for it.
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr("() Debug: Copy Engine Exception. File: " + Path("in/a.txt") +
                        " source -> target filedate older, copy aborted"));
}

TEST_F(FileJobsTest, TargetCaseTwoKeepsTheAdministratorsFolder) {
  WriteWholeFile(Path("in/a.txt"), "a");
  fs::create_directory(Path("Out"));
  // The case setting changes only the file name. If it also changed the folder part, the copy
  // would look for "OUT", which does not exist on a case-sensitive file system.
  EXPECT_TRUE(Run(RunCopyJob, {{"sSysSourceFileName0", Path("in/a.txt")},
                               {"sSysTargetFileName0", Path("Out/")},
                               {"iTargetCase", "2"}}));
  EXPECT_EQ(TreeOf(Path("Out")), std::vector<std::string>{"A.TXT"});
}

TEST_F(FileJobsTest, AlternateEngineCopiesToEveryTargetThenDeletes) {
  WriteWholeFile(Path("in/a.txt"), "a");
  WriteWholeFile(Path("in/b.txt"), "b");
  // One source pattern goes to two targets, one written with a slash and one without; both become
  // folders.
  EXPECT_TRUE(Run(RunCopyJob, {{"sSysSourceFileName0", Path("in/*.txt")},
                               {"sSysTargetFileName0", Path("one")},
                               {"sSysTargetFileName1", Path("two/")},
                               {"bAlternateCopy", "1"}}));
  EXPECT_EQ(TreeOf(Path("one")), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(TreeOf(Path("two")), (std::vector<std::string>{"a.txt", "b.txt"}));
  // The sources are gone although bFileDelSource was not set: with bAlternateCopy the deletion
  // belongs to the copy.
  EXPECT_EQ(TreeOf(Path("in")), std::vector<std::string>{});
}

TEST_F(FileJobsTest, AlternateEngineWithAnUnreachableTarget) {
  WriteWholeFile(Path("in/a.txt"), "a");
  WriteWholeFile(Path("in/b.txt"), "b");
  Values job = {{"sSysSourceFileName0", Path("in/*.txt")},
                {"sSysTargetFileName0", Path("no-drive/x/")},
                {"sSysTargetFileName1", Path("ok/")},
                {"bAlternateCopy", "1"},
                {"bStopAfterFail", "0"}};
  EXPECT_FALSE(Run(RunCopyJob, job));
  // With the stop switched off, the second target still gets every file, but the failure at the
  // first one keeps all sources in place.
  EXPECT_EQ(TreeOf(Path("ok")), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(TreeOf(Path("in")), (std::vector<std::string>{"a.txt", "b.txt"}));

  fs::remove_all(Path("ok"));
  // The list now holds this name twice, and Run stores the later value last.
  job.push_back({"bStopAfterFail", "1"});
  EXPECT_FALSE(Run(RunCopyJob, job));
  // The unreachable target comes first, so stopping after its failure leaves nothing for the
  // second one.
  EXPECT_EQ(TreeOf(Path("ok")), std::vector<std::string>{});
  EXPECT_EQ(TreeOf(Path("in")), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(FileJobsTest, RenameWithTwoTargets) {
  WriteWholeFile(Path("in/a.txt"), "a");
  // The first target takes the file, so nothing is left to rename for the second. That last
  // failure makes the job fail although the rename to b.txt stands.
  EXPECT_FALSE(Run(RunRenameJob, {{"sSysSourceFileName0", Path("in/a.txt")},
                                  {"sSysTargetFileName0", Path("in/b.txt")},
                                  {"sSysTargetFileName1", Path("in/c.txt")}}));
  EXPECT_EQ(TreeOf(Path("in")), std::vector<std::string>{"b.txt"});
  std::string debug = fixture_.DebugLog();
  EXPECT_THAT(debug, HasSubstr(JobLine("Debug: . File: " + Path("in/a.txt") + " renamed!")));
  EXPECT_THAT(debug, HasSubstr(JobLine("Debug: . rename failure, source file not found")));
  // Comparing the whole log shows that the failed second rename added no entry.
  EXPECT_EQ(fixture_.OperationLog(),
            "J\tFile Renm\t" + Path("in/a.txt") + "\t" + Path("in/b.txt") + "\t1\tsuccess\t\r\n");
}

TEST_F(FileJobsTest, RenameNeverReplacesAFile) {
  WriteWholeFile(Path("in/a.txt"), "a");
  WriteWholeFile(Path("in/b.txt"), "b");
  EXPECT_FALSE(Run(RunRenameJob, {{"sSysSourceFileName0", Path("in/a.txt")},
                                  {"sSysTargetFileName0", Path("in/b.txt")}}));
  // The existing target must keep its content, where a plain POSIX rename would replace it.
  EXPECT_EQ(ReadWholeFile(Path("in/b.txt")), "b");
  EXPECT_THAT(fixture_.DebugLog(),
              HasSubstr(JobLine("Debug: . File: " + Path("in/a.txt") + " rename failed!")));
}

TEST_F(FileJobsTest, RenameOntoAnotherFileSystemMovesTheFile) {
  // The process id keeps test processes that run at the same time from sharing one folder.
  std::string shm = "/dev/shm/vx-rename-test-" + std::to_string(getpid());
  if (!fs::create_directory(shm)) GTEST_SKIP() << "no /dev/shm";
  // On a shared device an ordinary rename would do, and the path across file systems would go
  // untested.
  if (StatFile(shm)->device == StatFile(Path("in"))->device) {
    fs::remove_all(shm);
    GTEST_SKIP() << "/dev/shm is on the test folder's file system";
  }
  WriteWholeFile(Path("in/a.txt"), "across");
  SetFileDate(Path("in/a.txt"), GetFileDate(Path("in/a.txt")) - (3 << 16));
  // Read back from the file after setting it, this is the date the moved file must carry instead
  // of the time of the move.
  uint32_t date = GetFileDate(Path("in/a.txt"));
  bool renamed = Run(RunRenameJob, {{"sSysSourceFileName0", Path("in/a.txt")},
                                    {"sSysTargetFileName0", shm + "/b.txt"}});
  std::string moved = ReadWholeFile(shm + "/b.txt");
  uint32_t moved_date = GetFileDate(shm + "/b.txt");
  // Results are collected before this removal and checked after it, so a failed check does not
  // leave the folder in shared memory.
  fs::remove_all(shm);
  EXPECT_TRUE(renamed);
  EXPECT_EQ(moved, "across");
  EXPECT_EQ(moved_date, date);
  EXPECT_FALSE(fs::exists(Path("in/a.txt")));
}

TEST_F(FileJobsTest, MoveToAMissingFolderKeepsEverySource) {
  WriteWholeFile(Path("in/a.txt"), "a");
  WriteWholeFile(Path("in/b.txt"), "b");
  // A copy job would create the target folder for a pattern; a move does not, and fails with its
  // sources kept.
  EXPECT_FALSE(Run(RunMoveJob, {{"sSysSourceFileName0", Path("in/*.txt")},
                                {"sSysTargetFileName0", Path("missing")}}));
  EXPECT_EQ(TreeOf(Path("in")), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_FALSE(fs::exists(Path("missing")));
}

TEST_F(FileJobsTest, MoveKeepsEachNameInTheTargetFolder) {
  WriteWholeFile(Path("in/a.txt"), "a");
  WriteWholeFile(Path("in/b.txt"), "b");
  fs::create_directory(Path("out"));
  EXPECT_TRUE(Run(RunMoveJob, {{"sSysSourceFileName0", Path("in/*.txt")},
                               {"sSysTargetFileName0", Path("out")},
                               {"iTargetCase", "2"}}));
  // Each file keeps its own name, put in capitals by iTargetCase 2, and the folder "out" keeps its
  // lower case.
  EXPECT_EQ(TreeOf(Path("out")), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(TreeOf(Path("in")), std::vector<std::string>{});
  // Unlike a rename, a move that succeeds writes nothing to the operation log.
  EXPECT_EQ(fixture_.OperationLog(), "");
}

}  // namespace
}  // namespace vx
