// vxsvc as a process runs a copy job with subfolders and source deletion on a real tree: the
// file-operation log shows each copy with its size, the run's own output file says what was
// copied, and the sources land in the Trash.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/child_process.h"
#include "testing/temp_dir.h"
#include "tests/run_vxctl.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The job is imported before vxsvc starts, the faked clock begins just short of its start time,
// and everything after the wait is checked against files on disk once the service has exited. The
// three sources differ in depth and size so that recursion, byte counts and an empty file are
// covered in one run.
TEST(FileJobsProcessTest, CopyWithSubfoldersAndSourceDeletion) {
  TempDir home;
  fs::create_directories(home.File("in/sub/deep"));
  WriteWholeFile(home.File("in/a.txt"), "12345");
  WriteWholeFile(home.File("in/sub/b.dat"), std::string(10000, 'b'));
  WriteWholeFile(home.File("in/sub/deep/c"), "");
  // Left without its closing bracket, because each section below appends its own subkey and the
  // bracket.
  const std::string root = "[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix";
  WriteWholeFile(home.File("jobs.reg"),
                 "REGEDIT4\r\n\r\n" + root +
                     "\\Config]\r\n"
                     "\"bFTPLogDoFile\"=\"1\"\r\n\"iFTPLogDelim\"=\"1\"\r\n"
                     "\"bFTPLogJobName\"=\"1\"\r\n\"bFTPLogOpType\"=\"1\"\r\n"
                     "\"bFTPLogSource\"=\"1\"\r\n\"bFTPLogTarget\"=\"1\"\r\n"
                     "\"bFTPFilesize\"=\"1\"\r\n\"bFTPLogResult\"=\"1\"\r\n\r\n" +
                     root +
                     "\\TimedJobs\\Backup]\r\n"
                     "\"sJobName\"=\"Backup\"\r\n\"iFrequency\"=\"1\"\r\n\"iJobType\"=\"4\"\r\n"
                     "\"iHour\"=\"10\"\r\n\"iMin\"=\"30\"\r\n"
                     "\"sSysSourceFileName0\"=\"" +
                     home.File("in/*.*") + "\"\r\n\"sSysTargetFileName0\"=\"" +
                     home.File("out/<date>") +
                     "\"\r\n"
                     "\"bFileDoSubdirs\"=\"1\"\r\n\"bFileDelSource\"=\"1\"\r\n\r\n");
  ASSERT_EQ(RunToEnd({VXCTL_PATH, "--home", home.path(), "reg", "import", home.File("jobs.reg")}),
            0);
  // Only out itself exists beforehand; the job has to create the dated folder and the subfolders
  // below it.
  fs::create_directory(home.File("out"));

  // Two seconds before the 10:30 set by iHour and iMin, which keeps the wait short.
  std::vector<std::string> env = FakeTimeEnvironment("2002-04-15 10:29:58");
  // The Trash lies under XDG_DATA_HOME, so this keeps the deleted sources inside the temporary
  // home, where the last checks look for them.
  env.push_back("XDG_DATA_HOME=" + home.File("share"));
  ChildProcess service({VXSVC_PATH, "--home", home.path()}, env);
  std::string log_path = home.File("log/vxrun.log");
  // The text stops before the outcome, so the wait proves only that the job has ended; success is
  // checked separately below.
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadWholeFile(log_path).find("(Backup) Job . process") != std::string::npos; },
      30'000))
      << ReadWholeFile(log_path) << service.Stderr();
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);

  EXPECT_THAT(ReadWholeFile(log_path), HasSubstr("(Backup) Job . process was successful\r\n"));
  // The target's <date> becomes year, month and day in two digits each, then 00: 2002-04-15 gives
  // 02041500.
  std::string out = home.File("out/02041500/");
  EXPECT_EQ(ReadWholeFile(out + "a.txt"), "12345");
  EXPECT_EQ(ReadWholeFile(out + "sub/b.dat"), std::string(10000, 'b'));
  EXPECT_TRUE(fs::is_regular_file(out + "sub/deep/c"));
  // Comparing the whole file also fixes the order of the copies and rules out extra lines. The
  // empty file still gets its line, with size 0.
  EXPECT_EQ(ReadWholeFile(home.File("log/ftpfile.log")),
            "Backup,File Copy," + home.File("in/a.txt") + "," + out + "a.txt,5,success,\r\n" +
                "Backup,File Copy," + home.File("in/sub/b.dat") + "," + out +
                "sub/b.dat,10000,success,\r\n" + "Backup,File Copy," + home.File("in/sub/deep/c") +
                "," + out + "sub/deep/c,0,success,\r\n");
  // The run's own output file says what was copied, and the history names it.
  std::string shown;
  EXPECT_EQ(RunVxctl(home.path(), {"job", "output", "Backup"}, &shown), 0);
  EXPECT_EQ(shown, ReadWholeFile(home.File("runs/Backup/1.log")));
  EXPECT_THAT(shown, HasSubstr(" File Copy " + home.File("in/sub/b.dat") + " -> " + out +
                               "sub/b.dat (10000 bytes)\n"));
  // 5 + 10000 + 0 bytes; the empty file counts as a copy done.
  EXPECT_THAT(shown, HasSubstr("\nFile Copy: 3 done, 0 failed, 10005 bytes\n"));
  // The sources went to the service account's Trash, not for good.
  EXPECT_TRUE(fs::is_empty(home.File("in")));
  // The path below the source folder is kept in the Trash, so b.dat is found under sub.
  EXPECT_EQ(ReadWholeFile(home.File("share/Trash/files/sub/b.dat")), std::string(10000, 'b'));
  EXPECT_TRUE(fs::exists(home.File("share/Trash/info/a.txt.trashinfo")));
}

}  // namespace
}  // namespace vx
