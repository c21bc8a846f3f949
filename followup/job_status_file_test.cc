/*
 * Checks the status digits of job records and the INI file made from them, calling the refresh and
 * write functions directly on a context without a running service. A test stores jobs and settings
 * through the fixture, RebuildJobList turns the jobs into table records and descriptors, and the
 * test then changes Hold or State and calls a refresh. The outcome is read back from the file on
 * disk, and in places from the descriptors, which carry a job's digit from one write to the next.
 * Refreshes depend on the settings in Config, while direct calls of WriteJobStatusFile work
 * without them.
 */
#include "followup/job_status_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/directory.h"
#include "platform/ini_file.h"
#include "scheduling/job_list.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using ::testing::ElementsAre;

class JobStatusFileTest : public ::testing::Test {
 protected:
  // The log is assigned in the body, after the source, because LogWriter is built from
  // context_.source.
  JobStatusFileTest()
      : clock_(At(2002, 4, 14, 10, 5, 30)),
        context_(&clock_, fixture_.home()),
        path_(dir_.File("status.ini")) {
    context_.source = fixture_.source();
    context_.log = LogWriter(context_.source, &clock_, fixture_.home());
  }
  // Sets what a refresh needs to write: the switch, the path and the flag (0 for the whole list, 1
  // for the changed job). The separate switch for start and stop writes is left alone.
  void KeepFile(int flag) {
    fixture_.Set("Config", {{"bWriteJobStatusFile", "1"},
                            {"iJobStatusFlag", std::to_string(flag)},
                            {"sJobStatusFile", path_}});
  }
  // Opens the file anew on each call, so a check after a refresh does not depend on an object made
  // before it. The default text tells an absent section or key from an empty status.
  std::string Status(const std::string& job) {
    return IniFile(path_).ReadString(job, "Status", "<missing>");
  }
  // SaveFileInfo counts as a section too, so a file with two jobs gives three names.
  std::vector<std::string> Sections() { return IniFile(path_).SectionNames(); }

  // Members are constructed in the order declared here: context_ takes the fixture's home and the
  // clock's address, and path_ comes from dir_, so each must stand after what it uses.
  StoreFixture fixture_;
  FakeClock clock_;
  ServiceContext context_;
  TempDir dir_;
  std::string path_;
};

// Hold is judged before State: Hold 1 reads "hold" although the job is running, and Hold 3 is
// unknown although State is waiting. Type '5' changes only the waiting text, so a running
// on-demand job is still "active".
TEST(JobStatusDigitTest, EveryRecordHasItsText) {
  struct Case {
    uint16_t hold;
    int32_t state;
    char custom_time_type;
    const char* text;
  } cases[] = {
      {0, kJobWaiting, '0', "waiting"},
      {0, kJobWaiting, '5', "demand"},
      {0, kJobRunning, '5', "active"},
      {0, kJobRunningComplete, '0', "active"},
      {0, kJobEnded, '0', "complete"},
      {1, kJobRunning, '0', "hold"},
      {2, kJobWaiting, '5', "paused by Failure"},
      {3, kJobWaiting, '0', "? unknown"},
      {0, 7, '0', "? unknown"},
  };
  for (const Case& c : cases) {
    TList record;
    record.Hold = c.hold;
    record.State = c.state;
    EXPECT_EQ(JobStatusText(JobStatusDigit(record), c.custom_time_type), c.text)
        << "Hold " << c.hold << " State " << c.state;
  }
}

TEST_F(JobStatusFileTest, OnDemandJobGoesFromDemandToPausedByFailure) {
  KeepFile(0);
  fixture_.AddJob("Backup", {{"iCustomTimeType", "5"}});
  RebuildJobList(context_);
  ASSERT_EQ(context_.table.count(), 0) << "an on-demand job waits for its start request";
  WriteJobStatusFileAtStartOrStop(context_);
  EXPECT_FALSE(IniFile(path_).Exists()) << "bWriteJSFileOnStartup is off";
  // The table is empty here, so the section comes from the job's descriptor alone: digit '0' with
  // type '5' gives "demand".
  ASSERT_TRUE(WriteJobStatusFile(context_, "", path_));
  EXPECT_EQ(Status("Backup"), "demand");

  // The start request puts the job into a slot of its own.
  context_.table[0].JobName = "Backup";
  context_.table[0].CustomTimeType = 5;
  // The count must cover slot 0, because a refresh for a slot outside the table changes no digit.
  context_.table.set_count(1);
  // A reference into the table, so the changes made in the loop are what the refresh reads.
  TList& record = context_.table[0];
  // Only the fourth character of the descriptor moves: 1 for running, 2 for ended, 4 for Hold 2.
  // In the last step State is waiting again, which would read "demand" if Hold did not come first.
  struct Step {
    uint16_t hold;
    int32_t state;
    const char* status;
    const char* descriptor;
  } steps[] = {
      {0, kJobRunning, "active", "5001Backup"},
      {0, kJobEnded, "complete", "5002Backup"},
      {2, kJobWaiting, "paused by Failure", "5004Backup"},
  };
  for (const Step& step : steps) {
    record.Hold = step.hold;
    record.State = step.state;
    RefreshJobStatus(context_, 0, "Backup");
    EXPECT_EQ(Status("Backup"), step.status);
    EXPECT_THAT(context_.descriptors, ElementsAre(step.descriptor));
  }
}

TEST_F(JobStatusFileTest, FlagOneWritesExactlyTwoSections) {
  KeepFile(1);
  fixture_.AddJob("alpha");
  fixture_.AddJob("beta");
  RebuildJobList(context_);
  // Puts both jobs into the file first (SaveFileInfo, alpha, beta), so that finding two sections
  // later proves the refresh replaced the file and did not just update beta's section.
  ASSERT_TRUE(WriteJobStatusFile(context_, "", path_));
  ASSERT_EQ(Sections().size(), 3u);
  context_.table[1].State = kJobRunning;
  RefreshJobStatus(context_, 1, "beta");
  EXPECT_THAT(Sections(), ElementsAre("SaveFileInfo", "beta"));
  EXPECT_EQ(Status("beta"), "active");
  EXPECT_EQ(IniFile(path_).ReadString("beta", "Job Name", ""), "beta");
}

TEST_F(JobStatusFileTest, FlagZeroRewritesEveryJobInListOrder) {
  KeepFile(0);
  fixture_.AddJob("gamma");
  fixture_.AddJob("alpha");
  fixture_.AddJob("beta");
  // The jobs were added as gamma, alpha, beta but are listed by name, which makes alpha slot 0 and
  // beta slot 1 below.
  RebuildJobList(context_);
  // A section of a job that no longer exists does not survive the rewrite.
  WriteWholeFile(path_, "[gone]\nStatus=active\n");
  context_.table[1].Hold = 1;
  RefreshJobStatus(context_, 1, "beta");
  EXPECT_THAT(Sections(), ElementsAre("SaveFileInfo", "alpha", "beta", "gamma"));
  EXPECT_EQ(Status("alpha"), "waiting");
  EXPECT_EQ(Status("beta"), "hold");
  EXPECT_EQ(Status("gamma"), "waiting");
  IniFile file(path_);
  EXPECT_EQ(file.ReadString("SaveFileInfo", "sFileType", ""), "Vantorix Job List Status File");
  // Date and time come from the context's clock, which the fixture sets to 10:05:30 on 14 April
  // 2002.
  EXPECT_EQ(file.ReadString("SaveFileInfo", "sSaveDate", ""), "2002-04-14");
  EXPECT_EQ(file.ReadString("SaveFileInfo", "sSaveTime", ""), "10:05:30 am");
  // Another job's later change keeps beta's digit.
  context_.table[0].State = kJobEnded;
  // This refresh stores a digit for alpha only; beta's "hold" comes from the digit its own refresh
  // left in its descriptor.
  RefreshJobStatus(context_, 0, "alpha");
  EXPECT_EQ(Status("alpha"), "complete");
  EXPECT_EQ(Status("beta"), "hold");
}

TEST_F(JobStatusFileTest, SettingsDecideWhetherAndWhereTheFileIsWritten) {
  // A file needs the switch on, a path, and flag 0 or 1; the flags 2 and -1 write nothing even
  // with the rest in place.
  struct Case {
    const char* keep;
    const char* flag;
    bool set_path;
    bool written;
  } cases[] = {
      {"1", "0", true, true},   {"1", "1", true, true},  {"0", "0", true, false},
      {"1", "0", false, false}, {"1", "2", true, false}, {"1", "-1", true, false},
  };
  fixture_.AddJob("alpha");
  RebuildJobList(context_);
  int n = 0;
  for (const Case& c : cases) {
    // Each case has its own file name, so a file left by an earlier case cannot make Exists()
    // true.
    std::string path = dir_.File("case" + std::to_string(n++) + ".ini");
    fixture_.Set("Config", {{"bWriteJobStatusFile", c.keep},
                            {"iJobStatusFlag", c.flag},
                            {"sJobStatusFile", c.set_path ? path : ""}});
    // The record has not changed since the list was built, yet the first two cases write: a
    // refresh does not depend on the digit being a new one.
    RefreshJobStatus(context_, 0, "alpha");
    EXPECT_EQ(IniFile(path).Exists(), c.written)
        << "keep " << c.keep << " flag " << c.flag << " path " << c.set_path;
  }
  // Every write replaced its file whole; no temporary file is left in the folder.
  EXPECT_THAT(ListDirectory(dir_.path()).value_or(std::vector<std::string>{}),
              ElementsAre("case0.ini", "case1.ini"));
}

TEST_F(JobStatusFileTest, StartAndStopWriteAllJobsWhenAskedTo) {
  fixture_.AddJob("alpha", {{"iHold", "1"}});
  fixture_.AddJob("beta");
  RebuildJobList(context_);
  // Without a path nothing is written, whatever the flag says.
  fixture_.Set("Config", {{"bWriteJSFileOnStartup", "1"}});
  WriteJobStatusFileAtStartOrStop(context_);
  EXPECT_FALSE(IniFile(path_).Exists());
  // bWriteJobStatusFile and iJobStatusFlag do not apply to the start and stop writes.
  fixture_.Set("Config", {{"sJobStatusFile", path_}, {"iJobStatusFlag", "1"}});
  // Flag 1 would limit a refresh to one job, but here both jobs appear.
  WriteJobStatusFileAtStartOrStop(context_);
  EXPECT_THAT(Sections(), ElementsAre("SaveFileInfo", "alpha", "beta"));
  // The list is built with digit 0 everywhere; the file shows what the descriptors hold.
  EXPECT_EQ(Status("alpha"), "waiting");
}

TEST_F(JobStatusFileTest, HoldChangeOfAJobOutsideTodaysList) {
  KeepFile(0);
  fixture_.AddJob("Later", {{"iFrequency", "0"}});
  fixture_.AddJob("Now");
  RebuildJobList(context_);
  ASSERT_EQ(context_.table.FindByName("Later"), -1);
  // With no record to read, the digit comes from the last argument: true gives '3' ("hold"), false
  // gives '0' ("waiting").
  RefreshJobStatusAfterHoldChange(context_, "Later", true);
  EXPECT_EQ(Status("Later"), "hold");
  RefreshJobStatusAfterHoldChange(context_, "Later", false);
  EXPECT_EQ(Status("Later"), "waiting");
  // "Now" has a record, and its digit is taken from there, so Hold must be set before the call.
  context_.table[0].Hold = 1;
  RefreshJobStatusAfterHoldChange(context_, "Now", true);
  EXPECT_EQ(Status("Now"), "hold");
}

TEST_F(JobStatusFileTest, AJobWithoutDescriptorIsStillWritten) {
  KeepFile(1);
  fixture_.AddJob("alpha");
  RebuildJobList(context_);
  // A record carried over from another group has no descriptor in this one.
  context_.table[1].JobName = "Old]\nStatus";
  context_.table[1].State = kJobRunning;
  context_.table.set_count(2);
  context_.table[2].JobName = "Carried";
  context_.table[2].State = kJobRunning;
  context_.table.set_count(3);
  // No descriptor can take the digit, so "active" can only stem from the State in slot 2. The
  // descriptor list must stay as it was, without an entry added for the job.
  RefreshJobStatus(context_, 2, "Carried");
  EXPECT_THAT(context_.descriptors, ElementsAre("0000alpha"));
  EXPECT_THAT(Sections(), ElementsAre("SaveFileInfo", "Carried"));
  EXPECT_EQ(Status("Carried"), "active");
  // A name that cannot be a section is left out rather than breaking the file.
  RefreshJobStatus(context_, 1, "Old]\nStatus");
  EXPECT_THAT(Sections(), ElementsAre("SaveFileInfo"));
}

TEST_F(JobStatusFileTest, AFolderThatCannotTakeTheFileIsReported) {
  fixture_.AddJob("alpha");
  RebuildJobList(context_);
  // The first path lies in a folder that does not exist; the second ends in a slash and so names
  // the folder itself instead of a file.
  EXPECT_FALSE(WriteJobStatusFile(context_, "", dir_.File("missing/status.ini")));
  EXPECT_FALSE(WriteJobStatusFile(context_, "", dir_.path() + "/"));
}

}  // namespace
}  // namespace vx
