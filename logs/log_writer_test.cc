/*
 * Checks the exact text that the log writers leave in their files, with a clock that stands still
 * and a store and home made for each test. Settings are changed in the store between two writes,
 * which shows when a writer picks them up: LogWriter for each line, OperationLogWriter at the
 * start of a run. The last test follows the separate file that a run can keep of its own
 * operations.
 */
#include "logs/log_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "logs/date_text.h"
#include "logs/operation_log_writer.h"
#include "platform/log_file.h"
#include "store/brell_reg_ini_file.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

// Holds a LogWriter over a store of its own. The two log readers look at the default places in the
// fixture's home, so a test that stores another path has to read that file itself.
class LogWriterTest : public ::testing::Test {
 protected:
  // The clock shows 21:05:30, which is why the expected lines carry 09:05:30 pm.
  LogWriterTest()
      : clock_(At(2002, 4, 4, 21, 5, 30)), writer_(fixture_.source(), &clock_, fixture_.home()) {
    // An empty path leaves the choice of the job log to the store, and debug lines are off until a
    // test turns them on.
    writer_.SetStartSettings("", false);
  }
  void SetConfig(const char* name, const std::string& value) {
    TBrellRegIniFile(fixture_.source(), kRootKey).WriteText("Config", name, value);
  }
  std::string JobLog() { return ReadWholeFile(fixture_.home() + "/log/vxrun.log"); }
  std::string DebugLog() { return ReadWholeFile(fixture_.home() + "/log/vxdebug.log"); }

  StoreFixture fixture_;
  FakeClock clock_;
  LogWriter writer_;
};

// The same writer is used throughout while the system id is switched on and then filled in, so the
// four lines also show that the store is read again for each one.
TEST_F(LogWriterTest, JobLineFormats) {
  writer_.Log("Job started", "Backup");
  writer_.Log("Vantorix startup procedure.", "");
  SetConfig("bUseSystemId", "1");
  writer_.Log("Job ended", "Backup");  // empty system id still gets its quotes
  SetConfig("sSystemId", "HOST1");
  writer_.Log("Job ended", "Backup");
  EXPECT_EQ(JobLog(),
            "2002-04-04 09:05:30 pm <svc> (Backup) Job started\r\n"
            "2002-04-04 09:05:30 pm <svc> () Vantorix startup procedure.\r\n"
            "2002-04-04 09:05:30 pm \" <svc>\" (Backup) Job ended\r\n"
            "2002-04-04 09:05:30 pm \"HOST1 <svc>\" (Backup) Job ended\r\n");
}

TEST_F(LogWriterTest, ALineBreakInTheTextNeverSplitsTheLine) {
  writer_.Log("Job . File: /up\r\nDELE /victim not uploaded", "J\nX");
  // In the expected text the breaks are a backslash and a letter, two characters each. The one CR
  // LF left is the end of the line.
  EXPECT_EQ(JobLog(),
            "2002-04-04 09:05:30 pm <svc> (J\\nX) Job . File: /up\\r\\nDELE /victim not "
            "uploaded\r\n");
}

TEST_F(LogWriterTest, DebugLinesFollowTheSettings) {
  // Off at start: nothing, not even a file.
  writer_.Log("Debug:  one", "J");
  // A missing file has no size at all, while the empty file further down has size 0; the two
  // checks tell these states apart.
  EXPECT_FALSE(RegularFileSize(fixture_.home() + "/log/vxdebug.log"));
  // On, but not saved: an empty debug log appears.
  writer_.SetStartSettings("", true);
  writer_.Log("Debug:  two", "J");
  EXPECT_EQ(RegularFileSize(fixture_.home() + "/log/vxdebug.log"), 0u);
  SetConfig("bSaveDebug", "1");
  writer_.Log("Job DebugRun started", "DebugRun");  // "Debug" anywhere makes a debug line
  writer_.Log("Job debug started", "x");            // lower case does not
  SetConfig("bUseSystemId", "1");
  SetConfig("sSystemId", "ID");
  writer_.Log("Debug:  three", "");
  writer_.FtpDebug("Debug:  FTP (comp) Getfile: a.txt successful.", "F");
  // "two" is absent because it was logged while bSaveDebug was off; it is not made up for later.
  // The last line comes from FtpDebug and has the id without the <svc> mark.
  EXPECT_EQ(DebugLog(),
            "2002-04-04 09:05:30 pm <svc> (DebugRun) Job DebugRun started\r\n"
            "2002-04-04 09:05:30 pm <svc>\"ID\" () Debug:  three\r\n"
            "2002-04-04 09:05:30 pm \"ID\" (F) Debug:  FTP (comp) Getfile: a.txt successful.\r\n");
  EXPECT_EQ(JobLog(), "2002-04-04 09:05:30 pm <svc> (x) Job debug started\r\n");
}

// A path set at start takes the place of the stored one, as the second message shows by going to
// another file.
TEST_F(LogWriterTest, PathsFromSettingsAndAnUnwritableLogIsSkipped) {
  SetConfig("sLogFile", fixture_.home() + "/other.log");
  writer_.Log("from store", "");
  writer_.SetStartSettings(fixture_.home() + "/start.log", false);
  writer_.Log("from start", "");
  // /proc/version is a file, so nothing can be created below it, not even with root rights.
  writer_.SetStartSettings("/proc/version/cannot", false);
  writer_.Log("skipped", "");  // must not throw or crash
  EXPECT_EQ(ReadWholeFile(fixture_.home() + "/other.log"),
            "2002-04-04 09:05:30 pm <svc> () from store\r\n");
  EXPECT_EQ(ReadWholeFile(fixture_.home() + "/start.log"),
            "2002-04-04 09:05:30 pm <svc> () from start\r\n");
}

TEST_F(LogWriterTest, ExistingLogIsAppendedNeverEmptied) {
  WriteWholeFile(fixture_.home() + "/log.txt", "old line\r\n");
  writer_.SetStartSettings(fixture_.home() + "/log.txt", false);
  writer_.Log("new", "");
  EXPECT_EQ(ReadWholeFile(fixture_.home() + "/log.txt"),
            "old line\r\n2002-04-04 09:05:30 pm <svc> () new\r\n");
}

// Covers both hours that are shown as 12, the last second of a day, and the leading zeros.
TEST(DateTextTest, TwelveHourClock) {
  EXPECT_EQ(DateTimeText(At(2002, 4, 4, 0, 0, 1)), "2002-04-04 12:00:01 am");
  EXPECT_EQ(DateTimeText(At(2002, 4, 4, 12, 0, 0)), "2002-04-04 12:00:00 pm");
  EXPECT_EQ(DateTimeText(At(2002, 12, 31, 23, 59, 59)), "2002-12-31 11:59:59 pm");
  EXPECT_EQ(TimeText(At(2002, 1, 1, 9, 5, 3)), "09:05:03 am");
}

class OperationLogTest : public LogWriterTest {
 protected:
  std::string OpLog() { return ReadWholeFile(fixture_.home() + "/log/ftpfile.log"); }
  void Write(uint16_t code, const std::string& target = "/nonexistent") {
    // A new writer for each call, without StartRun, so each line follows the settings as they are
    // in the store at that moment.
    OperationLogWriter(fixture_.source(), &clock_, fixture_.home())
        .Write(code, "Job", "/src/a.txt", true, Hive::kLocalMachine, kRootKey, target);
  }
};

// Switches the settings on step by step over one growing log. First come the gates that decide
// whether an operation is logged at all, then the fields, then the delimiters.
TEST_F(OperationLogTest, FieldsDelimitersAndGates) {
  Write(kOpFileCopy);  // bFTPLogDoFile off: nothing
  EXPECT_EQ(OpLog(), "");
  SetConfig("bFTPLogDoFile", "1");
  SetConfig("bFTPLogOpType", "1");
  // The operation word is the one field switched on so far, so without a word nothing but the line
  // end is left.
  Write(5);  // a code without a word: an empty line
  EXPECT_EQ(OpLog(), "\r\n");
  Write(kOpFtpSend);  // bFTPLogDoFTP off
  Write(25);          // 20 and above always logged
  EXPECT_EQ(OpLog(), "\r\n\r\n");

  for (const char* flag : {"bFTPLogDate", "bFtpLogSysId", "bFTPLogJobName", "bFTPLogSource",
                           "bFTPLogTarget", "bFTPFilesize", "bFTPLogResult"}) {
    SetConfig(flag, "1");
  }
  SetConfig("sSystemId", "S1");
  // The three writes below use a tab (2), a comma (1) and a number without a delimiter (9).
  SetConfig("iFTPLogDelim", "2");
  std::string target = fixture_.home() + "/t.bin";
  WriteWholeFile(target, "12345");
  Write(kOpFileDelete, target);
  SetConfig("iFTPLogDelim", "1");
  Write(kOpFileRename, "/nonexistent");
  SetConfig("iFTPLogDelim", "9");
  Write(kOpFileCopy, target);
  // The delimiter follows each field, the last one included, so the lines end in a tab or a comma
  // before the CR LF. The size is 5 for the target holding "12345" and a question mark for the
  // target that does not exist. With delimiter 9 the fields run together.
  EXPECT_EQ(OpLog(),
            "\r\n\r\n"
            "2002-04-04 09:05:30 pm\tS1\tJob\tFile Delt\t/src/a.txt\t" +
                target +
                "\t5\tsuccess\t\r\n"
                "2002-04-04 09:05:30 pm,S1,Job,File Renm,/src/a.txt,/nonexistent,?,success,\r\n"
                "2002-04-04 09:05:30 pmS1JobFile Copy/src/a.txt" +
                target + "5success\r\n");
}

// The source field is switched on in the middle of the first run. The second line for "One" still
// lacks it, and it appears after the next StartRun.
TEST_F(OperationLogTest, SettingsAreReadOncePerJobRun) {
  OperationLogWriter writer(fixture_.source(), &clock_, fixture_.home());
  auto write = [&](const char* job) {
    writer.Write(kOpFileCopy, job, "/src/a.txt", true, Hive::kLocalMachine, kRootKey, "/t");
  };
  SetConfig("bFTPLogDoFile", "1");
  SetConfig("bFTPLogJobName", "1");
  writer.StartRun();
  write("One");
  SetConfig("bFTPLogSource", "1");
  write("One");
  writer.StartRun();
  write("Two");
  EXPECT_EQ(OpLog(), "One \r\nOne \r\nTwo /src/a.txt \r\n");
}

// The store has no operation logging switched on here, yet the run's own file gets a line for each
// operation and closing totals by kind.
TEST_F(OperationLogTest, RunLinesGoToTheRunsOwnFileWhateverTheSettings) {
  OperationLogWriter writer(fixture_.source(), &clock_, fixture_.home());
  std::string local = fixture_.home() + "/got.bin";
  WriteWholeFile(local, "1234567");
  int named = 0;
  // The function that names the file counts its calls, which shows below that four operations ask
  // for the name just once.
  writer.StartRun([&] {
    ++named;
    return fixture_.home() + "/run.log";
  });
  auto write = [&](uint16_t code, const std::string& source, bool success,
                   const std::string& target) {
    writer.Write(code, "Ftp", source, success, Hive::kLocalMachine, kRootKey, target);
  };
  write(kOpFtpReceive, "/remote/got.bin", true, local);
  // Fails on purpose, with a line break in the name: the line must say "failed", show the break as
  // text and add no bytes to the totals.
  write(kOpFtpReceive, "/remote/lost\nname", false, fixture_.home() + "/lost");
  write(kOpFtpSend, local, true, "/remote/sent.bin");
  write(kOpFtpSetDir, "/remote", true, "");
  EXPECT_EQ(writer.EndRun(), fixture_.home() + "/run.log");
  EXPECT_EQ(named, 1) << "the file is named and opened once a run";
  // The size is taken from the local file, which is the target when receiving and the source when
  // sending, hence 7 bytes in both directions. The totals count done and failed apart.
  EXPECT_EQ(ReadWholeFile(fixture_.home() + "/run.log"),
            "09:05:30 pm FTP Recv /remote/got.bin -> " + local + " (7 bytes)\n" +
                "09:05:30 pm FTP Recv /remote/lost\\nname -> " + fixture_.home() +
                "/lost failed\n"
                "09:05:30 pm FTP Send " +
                local + " -> /remote/sent.bin (7 bytes)\n" +
                "09:05:30 pm FTP SetDir /remote\n"
                "FTP Send: 1 done, 0 failed, 7 bytes\n"
                "FTP Recv: 1 done, 1 failed, 7 bytes\n"
                "FTP SetDir: 1 done, 0 failed, 0 bytes\n");
  EXPECT_EQ(OpLog(), "") << "the file-operation log keeps its own settings";

  // A run without operations, or without a run file, makes none.
  writer.StartRun([&] { return fixture_.home() + "/none.log"; });
  // No operation was written, so EndRun has no path to give and the file must not exist, as
  // checked at the end.
  EXPECT_EQ(writer.EndRun(), "");
  // Started without a function to name a file, so the operation that follows leaves no run file
  // and EndRun gives an empty path again.
  writer.StartRun();
  write(kOpFtpReceive, "/remote/got.bin", true, local);
  EXPECT_EQ(writer.EndRun(), "");
  EXPECT_FALSE(std::filesystem::exists(fixture_.home() + "/none.log"));
}

}  // namespace
}  // namespace vx
