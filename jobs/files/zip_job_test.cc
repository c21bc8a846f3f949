/*
 * Checks the choice between packing and extracting twice: by calling RunZipJob directly, and by
 * letting the service start two scheduled jobs on a fake clock. In both tests the archive written
 * by the packing run is the input of the extracting run, so the order of the steps matters.
 */
#include "jobs/files/zip_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "service/mainform.h"
#include "testing/child_process.h"
#include "testing/fake_process_launcher.h"
#include "testing/handler_fixture.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(ZipJobTest, ZipTypeChoosesTheHandler) {
  TempDir dir;
  HandlerFixture fixture;
  // Settings for both modes are stored at once, so that iZipType alone decides what happens in
  // each step.
  fixture.AddJob("Z", {{"iJobType", "15"},
                       {"iZipType", "2"},
                       {"sZipDestFile", dir.File("out.zip")},
                       {"sZipFileSpec0", dir.File("*")},
                       {"sUnzipFile", dir.File("in.zip")},
                       {"sUnzipDest", dir.File("out")}});
  WriteWholeFile(dir.File("a.txt"), "a");
  HandlerContext context = fixture.Context();
  EXPECT_EQ(RunZipJob(context, JobRun{"Z", 0, ""}), JobOutcome::kFailed);
  // The two logs are joined, so one comparison shows that both are empty.
  EXPECT_EQ(fixture.JobLog() + fixture.DebugLog(), "") << "type 2 writes no line of its own";
  EXPECT_FALSE(fs::exists(dir.File("out.zip")));

  fixture.Set("TimedJobs\\Z", {{"iZipType", "0"}});
  EXPECT_EQ(RunZipJob(context, JobRun{"Z", 0, ""}), JobOutcome::kSucceeded);
  EXPECT_TRUE(fs::exists(dir.File("out.zip")));

  // in.zip was never written; the extracting step reads the out.zip that the step before has just
  // made.
  fixture.Set("TimedJobs\\Z", {{"iZipType", "1"}, {"sUnzipFile", dir.File("out.zip")}});
  EXPECT_EQ(RunZipJob(context, JobRun{"Z", 0, ""}), JobOutcome::kSucceeded);
  EXPECT_EQ(ReadWholeFile(dir.File("out/a.txt")), "a");
}

// One run of each kind through the service's job loop, on the fake clock.
TEST(ZipJobTest, RunsThroughTheJobLoop) {
  TempDir dir;
  StoreFixture fixture;
  // One second before the first job is due, so the first tick reaches 10:30:00.
  FakeClock clock(At(2002, 4, 14, 10, 29, 59));
  FakeProcessLauncher launcher;
  fs::create_directories(dir.File("data"));
  WriteWholeFile(dir.File("data/report.txt"), "report");
  fixture.Set("NT Service", {{"bNewJobsToRead", "0"}});
  // No iZipType is stored, and the job packs. The dated destination type gives the archive the
  // name 20020414.0, the first one free that day.
  fixture.AddJob("Pack", {{"iHour", "10"},
                          {"iMin", "30"},
                          {"iJobType", "15"},
                          {"iZipDestType", "1"},
                          {"sZipDestFldr", dir.path() + "/"},
                          {"sZipFileSpec0", dir.File("data/*.txt")}});
  // Due a minute after Pack, because it needs the archive that Pack leaves under that dated name.
  fixture.AddJob("Unpack", {{"iHour", "10"},
                            {"iMin", "31"},
                            {"iJobType", "15"},
                            {"iZipType", "1"},
                            {"sUnzipFile", dir.File("20020414.0")},
                            {"sUnzipDest", dir.File("out")}});
  TMainform service(fixture.home(), &clock, &fixture.hives(), &launcher);
  service.Start();
  // From 10:29:59, step 1 reaches 10:30:00 and step 61 reaches 10:31:00; step 62 goes one second
  // past the second job's start.
  for (int second = 0; second < 62; ++second) {
    clock.AdvanceSeconds(1);
    service.Tick();
  }
  std::string log = ReadWholeFile(fixture.home() + "/log/vxrun.log");
  EXPECT_THAT(log, HasSubstr("(Pack) Job . process was successful\r\n"));
  EXPECT_THAT(log, HasSubstr("(Unpack) Job . process was successful\r\n"));
  EXPECT_THAT(log, Not(HasSubstr("not available")));
  EXPECT_EQ(ReadWholeFile(dir.File("out/report.txt")), "report");
}

}  // namespace
}  // namespace vx
