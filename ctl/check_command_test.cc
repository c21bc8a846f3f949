/*
 * Runs the checker on small stores built by StoreFixture and compares its findings word for word.
 * One test sets up a group whose jobs refer to each other correctly and expects silence. The other
 * plants faults in jobs and global keys and expects exactly the listed findings, then runs the
 * command for a single job.
 */
#include "ctl/check_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ctl/reg_commands.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::UnorderedElementsAreArray;

std::vector<std::string> Lines(const std::vector<CheckFinding>& findings) {
  std::vector<std::string> lines;
  for (const CheckFinding& f : findings) lines.push_back(f.job + ": " + f.value + ": " + f.text);
  return lines;
}

TEST(CheckCommandTest, FindsNothingOnACleanGroup) {
  StoreFixture fixture;
  fixture.Set("Config", {{"iTimerInterval", "1000"}, {"sRunJobNow", "Daily"}});
  fixture.Set("Email", {{"sSMTPServer", "127.0.0.1"},
                        {"iSMTPSecurity", "1"},
                        {"sSMTPAuthUser", "ops"},
                        {"bSMTPCheckCertificate", "0"}});
  fixture.Set("Variables", {{"VarName0", "Count"}, {"VarType0", "1"}, {"VarInt0", "3"}});
  fixture.Set("Drives", {{"d", "/srv"}});
  // Frequency 5 makes the sFreq entries dates, and 2024/02/29 is a real leap day. Post code 1
  // makes sPostSuccessFile a job name, so Chained must exist.
  fixture.AddJob("Daily", {{"sProgram", "/bin/true"},
                           {"sCommand Line", "--quiet"},
                           {"iHour", "23"},
                           {"iFrequency", "5"},
                           {"sFreq0", "2024/02/29"},
                           {"bExclDates", "1"},
                           {"sExcl0", "2024/12/25"},
                           {"iPostSuccessCode", "1"},
                           {"sPostSuccessFile", "Chained"}});
  // Type 19 needs sJobToRun and no program. Daily, Chained and Times refer to each other in a
  // circle, which brings no finding.
  fixture.AddJob("Chained", {{"iJobType", "19"}, {"sJobToRun", "Times"}});
  // The bare name true is looked up on PATH. The blanks in the list entries matter, as the names
  // are cut at fixed columns: with three blanks after Prog: the leading slash would be lost.
  fixture.AddJob("Times", {{"sProgram", "true"},
                           {"iCustomTimeType", "2"},
                           {"sCustomTime0", "07:15:00"},
                           {"iPostFailCode", "4"},
                           {"sPostFailList0", "Job: Daily"},
                           {"sPostFailList1", "Prog:    /bin/true now"}});
  std::ostringstream out, err;
  EXPECT_EQ(CheckCommand(fixture.home(), &fixture.hives(), "", false, out, err), kExitOk)
      << out.str() << err.str();
  EXPECT_EQ(out.str(), "");
}

TEST(CheckCommandTest, FindsOneFaultOfEachKind) {
  StoreFixture fixture;
  // The file exists, so the check gets past the test for a missing program and fails on the
  // execute permission.
  std::string not_executable = fixture.home() + "/script.sh";
  WriteWholeFile(not_executable, "echo\n");
  // SvcAPIInterface moves the mailbox key to Inbox, which is why the fault planted there is found.
  fixture.Set("Config", {{"sRunJobNow", "Phantom"}, {"SvcAPIInterface", "Inbox"}});
  fixture.Set("Email", {{"iSMTPSecurity", "3"}, {"sSMTPAuthUsr", "ops"}});
  fixture.Set("Inbox", {{"iAPIAktion", "2"}});
  fixture.Set("NT Service", {{"bServiceActive", "yes"}});
  fixture.AddJob("Typo", {{"sProgram", "/bin/true"}, {"iFrequncy", "3"}});
  fixture.AddJob("Dword", {{"sProgram", "/bin/true"}});
  // Written straight to the hive, where the registry type can be given. The length 4 is needed as
  // the literal holds NUL bytes; read as a little-endian DWORD they are 10.
  fixture.hives()
      .Get(Hive::kLocalMachine)
      ->WriteValue(std::string(kRootKey) + "\\TimedJobs\\Dword",
                   RegValue{"iHour", kRegDword, std::string("\x0a\0\0\0", 4)});
  fixture.AddJob("Range", {{"sProgram", "/bin/true"}, {"iMin", "75"}});
  fixture.AddJob("Dates", {{"sProgram", "/bin/true"}, {"iFrequency", "5"}, {"sFreq0", "tomorrow"}});
  fixture.AddJob("Times",
                 {{"sProgram", "/bin/true"}, {"iCustomTimeType", "2"}, {"sCustomTime0", "7:15"}});
  fixture.AddJob("Chain", {{"sProgram", "/bin/true"},
                           {"iPostSuccessCode", "1"},
                           {"sPostSuccessFile", "Nobody"},
                           {"iPostFailCode", "4"},
                           {"sPostFailList0", "Job: Ghost"}});
  fixture.AddJob("Runner", {{"iJobType", "19"}, {"sJobToRun", "Nowhere"}});
  fixture.AddJob("Missing", {{"sProgram", "/no/such/program"}});
  fixture.AddJob("NotOnPath", {{"sProgram", "no-such-tool-xyz --help"}});
  fixture.AddJob("NotExecutable", {{"sProgram", not_executable}});
  // Original must be listed before Twin, since the first key of a name is kept and the later one
  // reported. Twin gets two findings: its name differs from its key and is already taken.
  fixture.AddJob("Original", {{"sProgram", "/bin/true"}});
  fixture.AddJob("Twin", {{"sProgram", "/bin/true"}, {"sJobName", "Original"}});

  // CheckJob runs in the order of the lower-case names, not in that of creation, so the comparison
  // ignores order.
  EXPECT_THAT(
      Lines(CheckJobGroup(fixture.home(), &fixture.hives())),
      UnorderedElementsAreArray(std::vector<std::string>{
          "Typo: iFrequncy: unknown, did you mean iFrequency?",
          "Dword: iHour: stored as REG_DWORD; the service reads only text (REG_SZ) and fails on "
          "it with \"Invalid data type\"",
          "Range: iMin: '75' must be 0 to 59",
          "Dates: sFreq0: 'tomorrow' is not a date (yyyy/mm/dd)",
          "Times: sCustomTime0: '7:15' is not a time hh:mm:ss",
          "Chain: sPostSuccessFile: names the job 'Nobody', which does not exist",
          "Chain: sPostFailList0: names the job 'Ghost', which does not exist",
          "Runner: sJobToRun: names the job 'Nowhere', which does not exist",
          "(Config): sRunJobNow: requests a start of 'Phantom', which is no job",
          "(Email): iSMTPSecurity: '3' must be 0 to 2",
          "(Email): sSMTPAuthUsr: unknown, did you mean sSMTPAuthUser?",
          "(Inbox): iAPIAktion: unknown, did you mean iAPIAction?",
          "(NT Service): bServiceActive: 'yes' takes 1 or 0",
          "Missing: sProgram: '/no/such/program' is not found",
          "NotOnPath: sProgram: 'no-such-tool-xyz' is not found on PATH",
          "NotExecutable: sProgram: '" + not_executable + "' is not executable",
          "Twin: sJobName: 'Original' differs from the key name; the service reads the job's "
          "other values from a key named 'Original'",
          "Twin: sJobName: the same name as the key 'Original'",
      }));

  std::ostringstream out, err;
  EXPECT_EQ(CheckCommand(fixture.home(), &fixture.hives(), "Range", false, out, err),
            kExitNotFound);
  EXPECT_EQ(out.str(), "Range: iMin: '75' must be 0 to 59\n");
  // Nobody is only referred to by Chain and has no key, so it is a usage error rather than an
  // empty report.
  EXPECT_EQ(CheckCommand(fixture.home(), &fixture.hives(), "Nobody", false, out, err), kExitUsage);
}

}  // namespace
}  // namespace vx
