/*
 * Checks when a run's end reaches the history: the recorder holds it in memory until the next
 * start or the pass's end, and the totals show each end counted once.
 */
#include "runtime/run_recorder.h"

#include <gtest/gtest.h>

#include "logs/run_paths.h"
#include "platform/run_history_database.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// A row as it stands at a start: no end time, and the result "running" until the end is written.
RunRow Running(int64_t id, const std::string& job, int64_t start_ms) {
  return RunRow{
      .id = id, .job = job, .trigger = "fixed time", .start_ms = start_ms, .result = "running"};
}

// A run's end is kept from the history until the next row is written (the
// next start, which then waits for one transaction only) or the pass ends.
TEST(RunRecorderTest, AnEndIsWrittenWithTheNextStartOrAtThePassesEnd) {
  TempDir home;
  RunRecorder runs(home.path());
  std::string error;
  ASSERT_TRUE(runs.Open(&error)) << error;
  // Reads through a handle of its own, so the expectations see what was written and not what the
  // recorder still holds in memory.
  auto history = RunHistoryDatabase::Open(RunHistoryPath(home.path()), false, &error);
  ASSERT_NE(history, nullptr) << error;
  auto result = [&](const std::string& job) {
    std::vector<RunRow> rows = history->JobRuns(job, 10);
    return rows.empty() ? std::string("none") : rows[0].result;
  };

  int64_t first = runs.NewRunId();
  runs.Started(Running(first, "First", 1'000));
  runs.Ended("First", first, 3'000, 0, "succeeded", false);
  EXPECT_EQ(result("First"), "running") << "not written on its own";
  EXPECT_EQ(runs.Latest("First")->result, "succeeded") << "known at once";

  int64_t second = runs.NewRunId();
  // This start also writes First's pending end, while Second's own row still says "running".
  runs.Started(Running(second, "Second", 3'000));
  EXPECT_EQ(result("First"), "succeeded");
  EXPECT_EQ(result("Second"), "running");
  EXPECT_EQ(history->JobRuns("First", 1)[0].end_ms, 3'000);

  runs.Ended("Second", second, 4'000, 2, "failed", false);
  // No start follows Second's end, so here the pass has to write it.
  runs.Pass(4'000);
  EXPECT_EQ(result("Second"), "failed");
  std::map<std::string, double> totals = history->Totals();
  EXPECT_EQ(totals["runs:succeeded"], 1);
  EXPECT_EQ(totals["runs:failed"], 1);
  EXPECT_EQ(totals["duration_count"], 2);
}

}  // namespace
}  // namespace vx
