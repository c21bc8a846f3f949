// vxsvc as a process records its runs: each program run's output in a file
// of its own, a row per run in the history, the due times it missed, and
// what vxctl shows of them. The service runs at chosen times under faketime.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "logs/run_paths.h"
#include "platform/directory.h"
#include "platform/file_info.h"
#include "platform/pause.h"
#include "platform/run_history_database.h"
#include "platform/tick_timer.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"
#include "tests/run_vxctl.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Drives vxsvc through short lives on a faked clock and compares three records of the same run:
// the job log, the run's output file and the row in the history database. Each test sets up its
// jobs with vxctl first, starts the service just before or after a due time, and polls the log,
// the files or the history until the awaited state shows. Most details are checked after the
// service has been stopped and waited for, so that the records no longer change under the test.
constexpr char kConfig[] = "HKLM\\Software\\Brell Software\\Vantorix\\Config";

class RunRecordsProcessTest : public ::testing::Test {
 protected:
  // The first character of `at` picks the schedule: "-2s" becomes "--every 2s", while "10:30"
  // becomes "--at 10:30". The script is put between single quotes, so it must not contain one
  // itself. A failed ASSERT leaves only this helper, not the test that called it.
  void AddJob(const std::string& name, const std::string& at, const std::string& script) {
    ASSERT_EQ(RunVxctl(home_.path(), {"job", "add", name, at[0] == '-' ? "--every" : "--at",
                                      at[0] == '-' ? at.substr(1) : at, "--program", "/bin/sh",
                                      "--args", "-c '" + script + "'"}),
              0);
  }
  void Set(const std::string& job, const std::string& name, const std::string& value) {
    ASSERT_EQ(RunVxctl(home_.path(), {"job", "set", job, name, value}), 0);
  }
  void SetConfig(const std::string& name, const std::string& value) {
    ASSERT_EQ(RunVxctl(home_.path(), {"reg", "set", kConfig, name, value}), 0);
  }
  std::string Log() const { return ReadWholeFile(home_.File("log/vxrun.log")); }
  // Counts the end lines in the whole log, so `times` is a total since the home was created.
  // "Ended successfully" is logged for a non-zero exit code too, so this tells that a run is over,
  // not that its program returned 0.
  bool Ended(const std::string& job, int times = 1) const {
    std::string log = Log();
    std::string line = "(" + job + ") Job ended successfully";
    int found = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++found;
    return found >= times;
  }
  // Opens the history anew on each call and gives an empty list when it cannot be opened, so a
  // test may poll before the service has created the database.
  std::vector<RunRow> Runs(const std::string& job) {
    std::string error;
    auto db = RunHistoryDatabase::Open(RunHistoryPath(home_.path()), false, &error);
    return db == nullptr ? std::vector<RunRow>{} : db->JobRuns(job, 100);
  }
  // Turns "2002-04-15 10:30:00" into wall clock milliseconds as text; Ms gives the same as a
  // number, to compare with the times in a row.
  static std::string At(const std::string& local) {
    LocalDateTime t;
    std::sscanf(local.c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                &t.second);
    return std::to_string(WallMilliseconds(t));
  }
  static int64_t Ms(const std::string& local) { return std::stoll(At(local)); }

  TempDir home_;
};

TEST_F(RunRecordsProcessTest, BothStreamsGoToTheRunFileAndTheHistoryAgreesWithTheJobLog) {
  // The script alternates between the two streams, so the file shows whether their order is kept,
  // and it exits with 4 so that a real exit code can be followed into each record.
  AddJob("Both", "10:30", "echo to-out; echo to-err >&2; echo more-out; exit 4");
  ChildProcess service({VXSVC_PATH, "--home", home_.path()},
                       FakeTimeEnvironment("2002-04-15 10:29:58"));
  ASSERT_TRUE(WaitUntil([&] { return Ended("Both"); }, 30'000)) << Log() << service.Stderr();
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);

  // The job was added as "Both"; asking for "both" checks that the history finds a job whatever
  // the case of its name.
  std::vector<RunRow> runs = Runs("both");
  ASSERT_EQ(runs.size(), 1u);
  const RunRow& run = runs[0];
  std::string file = RunOutputPath(home_.path(), "Both", run.id);
  EXPECT_EQ(run.output, file);
  EXPECT_EQ(ReadWholeFile(file), "to-out\nto-err\nmore-out\n");
  // What the job log says, the history says.
  EXPECT_THAT(Log(), HasSubstr("(Both) Job ended successfully, exit code: 4\r\n"));
  EXPECT_EQ(run.exit_code, 4);
  EXPECT_EQ(run.result, "succeeded");
  EXPECT_EQ(run.trigger, "fixed time");
  EXPECT_EQ(run.due_ms, Ms("2002-04-15 10:30:00"));
  EXPECT_GE(run.start_ms, run.due_ms);
  // The start must fall within the second that begins at the due time.
  EXPECT_LT(run.start_ms, run.due_ms + 1000);
  EXPECT_GE(run.end_ms, run.start_ms);
  EXPECT_EQ(run.duration_ms, run.end_ms - run.start_ms);
  EXPECT_FALSE(run.host.empty());
  // Nothing of the job reaches the service's own output.
  EXPECT_THAT(service.Stdout(), Not(HasSubstr("to-out")));

  std::string out;
  EXPECT_EQ(RunVxctl(home_.path(), {"job", "output", "Both"}, &out), 0);
  EXPECT_EQ(out, "to-out\nto-err\nmore-out\n");
  EXPECT_EQ(RunVxctl(home_.path(), {"job", "runs", "Both"}, &out), 0);
  EXPECT_THAT(out, HasSubstr("\t4\tsucceeded\tfixed time\n"));
  EXPECT_THAT(out, HasSubstr("2002-04-15 10:30:00 am"));
  EXPECT_EQ(RunVxctl(home_.path(), {"job", "runs", "Both", "--json", "--last", "1"}, &out), 0);
  EXPECT_THAT(out, HasSubstr("\"exit_code\": 4, \"result\": \"succeeded\""));
}

TEST_F(RunRecordsProcessTest, AProgramThatOutlivesTheServiceKeepsRunningAndWriting) {
  AddJob("Long", "10:30", "i=0; while [ $i -lt 30 ]; do echo tick $i; i=$((i+1)); sleep 0.1; done");
  // The first run in a fresh home has id 1, so the path is known before the service starts.
  std::string file = RunOutputPath(home_.path(), "Long", 1);
  {
    ChildProcess service({VXSVC_PATH, "--home", home_.path()},
                         FakeTimeEnvironment("2002-04-15 10:29:59"));
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(file).find("tick 2\n") != std::string::npos; },
                          30'000))
        << Log() << service.Stderr();
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(20'000), 0);
    // Thirty ticks 0.1 seconds apart take about three seconds, and the stop is asked soon after
    // tick 2. The last tick must still be missing here, or the wait below would not show that the
    // program outlived the service.
    EXPECT_EQ(ReadWholeFile(file).find("tick 29\n"), std::string::npos);
  }
  // No pipe to fill or to break: the program writes on to its end.
  EXPECT_TRUE(
      WaitUntil([&] { return ReadWholeFile(file).find("tick 29\n") != std::string::npos; }, 30'000))
      << ReadWholeFile(file);
  // The next service finds the run unfinished in the history: nobody saw it end.
  ChildProcess again({VXSVC_PATH, "--home", home_.path()},
                     FakeTimeEnvironment("2002-04-15 10:31:00"));
  // The row may read "running" until the second service has dealt with it. The check for an empty
  // list comes first because [0] on an empty vector is undefined.
  EXPECT_TRUE(WaitUntil(
      [&] { return !Runs("Long").empty() && Runs("Long")[0].result != "running"; }, 30'000));
  again.Signal(SIGTERM);
  EXPECT_EQ(again.Wait(20'000), 0);
  EXPECT_EQ(Runs("Long")[0].result, "unknown");
}

TEST_F(RunRecordsProcessTest, TheCapKeepsTheEndAndSaysHowMuchWasCut) {
  SetConfig("iRunOutputMaxKB", "1");
  AddJob("Chatty", "10:30", "i=0; while [ $i -lt 2000 ]; do echo line $i; i=$((i+1)); done");
  ChildProcess service({VXSVC_PATH, "--home", home_.path()},
                       FakeTimeEnvironment("2002-04-15 10:29:59"));
  ASSERT_TRUE(WaitUntil([&] { return Ended("Chatty"); }, 30'000)) << Log() << service.Stderr();
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);
  std::string output = ReadWholeFile(RunOutputPath(home_.path(), "Chatty", 1));
  // The cap of 1 KB holds for the whole file, the notice line included.
  EXPECT_LE(output.size(), 1024u);
  EXPECT_THAT(output, StartsWith("[vantorix: "));
  // The kept part begins at the start of a line, not in the middle of one.
  EXPECT_THAT(output, HasSubstr(" bytes of earlier output cut]\nline "));
  EXPECT_THAT(output, ::testing::EndsWith("\nline 1999\n"));
  // The count is every byte not kept: 10 + 90 * 2 + 900 * 3 + 1000 * 4 digits, plus "line \n".
  int64_t total = 10 * 7 + 90 * 8 + 900 * 9 + 1000 * 10;
  // "[vantorix: " is 11 characters long, so the number starts at index 11, and stoll stops at the
  // space after it.
  int64_t cut = std::stoll(output.substr(11));
  // The bytes after the notice line plus the bytes reported as cut must give all that was written:
  // 70 + 720 + 8100 + 10000 = 18890.
  EXPECT_EQ(cut + static_cast<int64_t>(output.size() - output.find('\n') - 1), total);
}

TEST_F(RunRecordsProcessTest, RetentionRemovesOldRunsAndTheirFiles) {
  SetConfig("iRunsKeep", "2");
  AddJob("Often", "-2s", "echo run");
  ChildProcess service({VXSVC_PATH, "--home", home_.path()},
                       FakeTimeEnvironment("2002-04-15 10:29:58"));
  // Four ended runs are two more than iRunsKeep allows, so the oldest must have been removed by
  // then.
  ASSERT_TRUE(WaitUntil([&] { return Ended("Often", 4); }, 60'000)) << Log() << service.Stderr();
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);
  std::vector<RunRow> runs = Runs("Often");
  ASSERT_GE(runs.size(), 2u);
  ASSERT_LE(runs.size(), 3u);  // the newest two ended, and one the stop caught running
  // Ids count up from 1 and this is the home's only job, so with four runs ended and two kept,
  // runs 1 and 2 have to be gone.
  EXPECT_GE(runs.back().id, 3);
  std::optional<std::vector<std::string>> files =
      ListDirectory(RunOutputFolder(home_.path(), "Often"));
  ASSERT_TRUE(files);
  // Rows and files are removed together: one output file is left for each row.
  EXPECT_EQ(files->size(), runs.size());
  EXPECT_FALSE(StatFile(RunOutputPath(home_.path(), "Often", 1)));
}

TEST_F(RunRecordsProcessTest, DueTimesWhileTheServiceWasDownAreMissedAndARunLateJobStillRuns) {
  AddJob("Late", "10:30", "echo late");
  Set("Late", "iRunLate", "10");
  AddJob("Gone", "10:31", "echo gone");
  {
    ChildProcess service({VXSVC_PATH, "--home", home_.path()},
                         FakeTimeEnvironment("2002-04-15 10:29:50"));
    // The history file is the sign that the first service is up. That service must also be stopped
    // before its clock reaches 10:30:00, so that both due times pass while nothing runs.
    ASSERT_TRUE(
        WaitUntil([&] { return StatFile(RunHistoryPath(home_.path())).has_value(); }, 30'000));
    Pause(2000);
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(20'000), 0);
  }
  // At 10:35:00 both due times have passed. Only Late has iRunLate set, so Late is caught up while
  // Gone is just recorded as missed.
  ChildProcess service({VXSVC_PATH, "--home", home_.path()},
                       FakeTimeEnvironment("2002-04-15 10:35:00"));
  // Gives the job's first missed row, or a default row when there is none; the wait below takes an
  // id of 0 to mean that none was found.
  auto missed = [&](const std::string& job) {
    for (const RunRow& run : Runs(job)) {
      if (run.result == "missed") return run;
    }
    return RunRow{};
  };
  ASSERT_TRUE(WaitUntil([&] { return missed("Gone").id != 0 && Ended("Late"); }, 30'000))
      << Log() << service.Stderr();
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);
  for (const char* job : {"Late", "Gone"}) {
    RunRow run = missed(job);
    EXPECT_EQ(run.reason, "service not running") << job;
    EXPECT_EQ(run.trigger, "fixed time") << job;
  }
  EXPECT_EQ(missed("Late").due_ms, Ms("2002-04-15 10:30:00"));
  EXPECT_EQ(missed("Gone").due_ms, Ms("2002-04-15 10:31:00"));
  std::vector<RunRow> late = Runs("Late");
  // A job that is caught up has two rows, one for the missed due time and one for the late run.
  ASSERT_EQ(late.size(), 2u);
  // Takes whichever of the two rows is not the missed one, so the order of the list does not
  // matter.
  EXPECT_EQ(late[0].result == "missed" ? late[1].trigger : late[0].trigger, "run late");
  std::string out;
  // 10:30:30 lies between the two due times, so Late's miss at 10:30:00 is left out and only
  // Gone's at 10:31:00 is listed.
  EXPECT_EQ(RunVxctl(home_.path(), {"runs", "--missed", "--since", "2002-04-15 10:30:30"}, &out),
            0);
  EXPECT_EQ(out,
            "DUE\tJOB\tREASON\tTRIGGER\n2002-04-15 10:31:00 am\tGone\tservice not running\t"
            "fixed time\n");
}

TEST_F(RunRecordsProcessTest, AHeldJobsDueTimeIsMissedBecauseItIsHeld) {
  AddJob("Held", "10:30", "echo held");
  Set("Held", "iHold", "1");
  ChildProcess service({VXSVC_PATH, "--home", home_.path()},
                       FakeTimeEnvironment("2002-04-15 10:29:58"));
  // A held job never logs an end, so the test waits for its row in the history instead.
  ASSERT_TRUE(WaitUntil([&] { return !Runs("Held").empty(); }, 30'000)) << Log();
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait(20'000), 0);
  std::vector<RunRow> runs = Runs("Held");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].result, "missed");
  EXPECT_EQ(runs[0].reason, "held");
  EXPECT_EQ(runs[0].due_ms, Ms("2002-04-15 10:30:00"));
  EXPECT_THAT(Log(), Not(HasSubstr("(Held) Job  started ok")));
}

}  // namespace
}  // namespace vx
