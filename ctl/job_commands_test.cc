/*
 * Round-trips a job group through an export file and checks what the status command prints. The
 * first test exports from one store fixture and imports into a second, first merging and then
 * replacing, so the order of its imports matters. The second sets up service, job and config
 * values plus a status file, then prints that state once as text and once as JSON. A fake clock
 * and a fixed host name keep the real time and machine out of the expected text.
 */
#include "ctl/job_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "ctl/reg_commands.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

using ::testing::HasSubstr;

TEST(JobCommandsTest, ExportedJobsImportIntoAnotherHome) {
  StoreFixture from;
  // The blanks around "padded" must survive the file, so an export or import that trims values
  // fails below.
  from.AddJob("Backup", {{"sProgram", "/usr/bin/backup"},
                         {"sCommand Line", " padded "},
                         {"iHour", "22"},
                         {"bPostRetry", "1"}});
  from.AddJob("Report", {{"sMailTo", "ops@example.org"}});
  FakeClock clock(At(2002, 4, 15, 10, 0, 0));
  std::ostringstream out, err;
  std::string file = from.home() + "/jobs.vxl";
  ASSERT_EQ(JobCommands(from.home(), &from.hives(), &clock, out, err).Export(file), kExitOk)
      << err.str();

  StoreFixture to;
  // The target already has a Backup with a value the file lacks, which tells a merge from a
  // replacement: sKeep stays after the first import and is gone after the second.
  to.AddJob("Backup", {{"sKeep", "kept"}});
  ASSERT_EQ(JobCommands(to.home(), &to.hives(), &clock, out, err).Import(file, false), kExitOk)
      << err.str();
  EXPECT_EQ(to.Get("TimedJobs\\Backup", "sCommand Line"), " padded ");
  EXPECT_EQ(to.Get("TimedJobs\\Backup", "iHour"), "22");
  EXPECT_EQ(to.Get("TimedJobs\\Backup", "sKeep"), "kept") << "merged, not replaced";
  EXPECT_EQ(to.Get("TimedJobs\\Report", "sMailTo"), "ops@example.org");
  ASSERT_EQ(JobCommands(to.home(), &to.hives(), &clock, out, err).Import(file, true), kExitOk);
  EXPECT_EQ(to.Get("TimedJobs\\Backup", "sKeep"), "<missing>");

  WriteWholeFile(to.home() + "/not-jobs.txt", "just text\n");
  EXPECT_EQ(JobCommands(to.home(), &to.hives(), &clock, out, err)
                .Import(to.home() + "/not-jobs.txt", false),
            kExitUsage);
}

TEST(JobCommandsTest, StatusListsTheServiceAndEachJob) {
  StoreFixture fixture;
  fixture.Set("NT Service", {{"bServiceActive", "1"},
                             {"sLastStart", "2002-04-15 09:00:00 am"},
                             {"sLastEnd", "still active"}});
  // No last start is set, so the text shows "-" and the JSON an empty string. The last end is
  // joined from its date and time values, and bLastStartStatus "0" comes out as "failed".
  fixture.AddJob("Backup", {{"iHold", "1"},
                            {"sLastEndDate", "2002-04-15"},
                            {"sLastEndTime", "09:30:00 am"},
                            {"bLastStartStatus", "0"}});
  std::string status_file = fixture.home() + "/status.ini";
  WriteWholeFile(status_file,
                 "[SaveFileInfo]\nsFileType=Vantorix Job List Status File\n"
                 "[Backup]\nJob Name=Backup\nStatus=hold\n");
  fixture.Set("Config", {{"bWriteJobStatusFile", "1"}, {"sJobStatusFile", status_file}});
  FakeClock clock(At(2002, 4, 15, 10, 0, 0));
  std::ostringstream text, json, err;
  JobCommands text_status(fixture.home(), &fixture.hives(), &clock, text, err);
  // Without this the host row would carry the name of the machine that runs the test.
  text_status.set_own_host("alpha");
  text_status.Status(false);
  JobCommands json_status(fixture.home(), &fixture.hives(), &clock, json, err);
  json_status.set_own_host("alpha");
  json_status.Status(true);
  EXPECT_THAT(text.str(), HasSubstr("service: running, last start 2002-04-15 09:00:00 am"));
  // The flag says running, but no process of the service lives: the host is not active.
  EXPECT_THAT(text.str(), HasSubstr("\ngroup: Default\nhost alpha: stopped (this machine)\n"));
  EXPECT_THAT(text.str(), HasSubstr("Backup\tstatus hold\thold 1\tlast start -\t"
                                    "last end 2002-04-15 09:30:00 am\tlast result failed\n"));
  // The whole line is compared, so field order and spacing count too, down to the host objects,
  // which have no blanks after their colons.
  EXPECT_EQ(json.str(),
            "{\"service\": {\"state\": \"running\", \"lastStart\": \"2002-04-15 09:00:00 am\", "
            "\"lastEnd\": \"still active\"}, \"group\": \"Default\", \"hosts\": "
            "[{\"epoch\":0,\"gone\":false,\"host\":\"alpha\",\"lastSeenMs\":null,\"own\":true,"
            "\"pid\":0,\"role\":\"stopped\",\"since\":\"\"}], \"hostsError\": \"\", "
            "\"jobs\": [{\"name\": "
            "\"Backup\", \"status\": \"hold\", \"hold\": \"1\", \"lastStart\": \"\", \"lastEnd\": "
            "\"2002-04-15 09:30:00 am\", \"lastResult\": \"failed\"}]}\n");
}

}  // namespace
}  // namespace vx
