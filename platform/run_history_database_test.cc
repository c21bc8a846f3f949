/*
 * Checks the run history against a real SQLite file in a temporary directory. The fixture opens a
 * new database for each test, the tests fill it with rows whose times are mostly a thousand times
 * their id, and Ids reduces results to the ids so that order and selection can be compared in one
 * line. Where a result depends on reading from outside, a second connection opens the same file.
 */
#include "platform/run_history_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace vx {
namespace {

std::vector<int64_t> Ids(const std::vector<RunRow>& rows) {
  std::vector<int64_t> ids;
  for (const RunRow& row : rows) ids.push_back(row.id);
  return ids;
}

// A run in progress: due and start are equal, and the end time and exit code are left unset until
// a test calls End.
RunRow Started(int64_t id, const std::string& job, int64_t start_ms) {
  return RunRow{.id = id,
                .job = job,
                .host = "h",
                .trigger = "fixed time",
                .due_ms = start_ms,
                .start_ms = start_ms,
                .result = "running",
                .output = "x.log"};
}

class RunHistoryDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    db_ = RunHistoryDatabase::Open(dir_.File("history.db"), true, &error);
    ASSERT_NE(db_, nullptr) << error;
  }
  // Declared before db_ so that it is destroyed after it: the connection closes before the
  // directory object goes.
  TempDir dir_;
  std::unique_ptr<RunHistoryDatabase> db_;
};

// Odd ids belong to "Job" and even ones to "Other", so both queries must skip rows in between.
TEST_F(RunHistoryDatabaseTest, RowsOfAJobComeBackNewestFirstWhateverTheLetterCase) {
  EXPECT_EQ(db_->LastId(), 0);
  for (int64_t id = 1; id <= 5; ++id)
    ASSERT_TRUE(db_->Insert(Started(id, id % 2 ? "Job" : "Other", id * 1000)));
  EXPECT_EQ(db_->LastId(), 5);
  EXPECT_EQ(Ids(db_->JobRuns("JOB", 10)), (std::vector<int64_t>{5, 3, 1}));
  EXPECT_EQ(Ids(db_->JobRuns("job", 2)), (std::vector<int64_t>{5, 3}));

  // Run 3 started at 3000, so an end of 7500 must give a duration of 4500.
  ASSERT_TRUE(db_->End(3, 7500, 2, "failed"));
  std::optional<RunRow> row = db_->FindRun("job", 3);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->end_ms, 7500);
  EXPECT_EQ(row->duration_ms, 4500);
  EXPECT_EQ(row->exit_code, 2);
  EXPECT_EQ(row->result, "failed");
  EXPECT_EQ(db_->FindRun("job", 0)->id, 5);
  EXPECT_FALSE(db_->FindRun("job", 2));

  // An earlier service's runs that never ended.
  EXPECT_EQ(db_->CloseRunning("unknown"), 4);
  // Run 4 was among the four rows still running; run 3 had ended as "failed" and is not counted.
  EXPECT_EQ(db_->FindRun("Other", 4)->result, "unknown");
}

TEST_F(RunHistoryDatabaseTest, PrunesByCountPerJobAndByAgeButNeverARunningRow) {
  // Runs 1 to 4 belong to "a", 5 and 6 to "b". All but run 1 are ended.
  for (int64_t id = 1; id <= 6; ++id) {
    ASSERT_TRUE(db_->Insert(Started(id, id <= 4 ? "a" : "b", id * 1000)));
    if (id != 1) {
      ASSERT_TRUE(db_->End(id, id * 1000 + 1, 0, "succeeded"));
    }
  }
  // Run 1 still runs: it stays though it is beyond the newest two.
  EXPECT_EQ(Ids(db_->PruneJob("a", 2)), (std::vector<int64_t>{2}));
  EXPECT_EQ(Ids(db_->JobRuns("a", 10)), (std::vector<int64_t>{4, 3, 1}));
  // Of 4, 3 and 1 just run 1 is beyond the newest two, and it is still running.
  EXPECT_EQ(db_->PruneJob("a", 2).size(), 0u);
  // The limit is exclusive: run 5 started at exactly 5000 and stays, while run 1 is old enough but
  // running.
  EXPECT_EQ(Ids(db_->PruneBefore(5000, 10)), (std::vector<int64_t>{3, 4}));
  EXPECT_EQ(Ids(db_->JobRuns("b", 10)), (std::vector<int64_t>{6, 5}));
  EXPECT_EQ(Ids(db_->JobRuns("a", 10)), (std::vector<int64_t>{1}));
}

TEST_F(RunHistoryDatabaseTest, MissedRunsByDueTimeTotalsAndTheLastTimeAlive) {
  ASSERT_TRUE(db_->Insert(
      RunRow{.id = 1, .job = "a", .due_ms = 5000, .result = "missed", .reason = "held"}));
  ASSERT_TRUE(db_->Insert(Started(2, "a", 6000)));
  ASSERT_TRUE(db_->Insert(RunRow{
      .id = 3, .job = "b", .due_ms = 2000, .result = "missed", .reason = "service not running"}));
  // Run 3 was due at 2000 and run 1 at 5000, so due time decides and not id. Run 2 started and is
  // left out.
  EXPECT_EQ(Ids(db_->Missed(0, 10)), (std::vector<int64_t>{3, 1}));
  EXPECT_EQ(Ids(db_->Missed(3000, 10)), (std::vector<int64_t>{1}));
  EXPECT_EQ(db_->Missed(3000, 10)[0].reason, "held");

  db_->Begin();
  db_->AddToTotal("runs:succeeded", 1);
  db_->AddToTotal("runs:succeeded", 1);
  // 0.25 is exact in binary, so the total can be compared for equality.
  db_->AddToTotal("duration_sum", 0.25);
  db_->Commit();
  std::map<std::string, double> totals = db_->Totals();
  EXPECT_EQ(totals["runs:succeeded"], 2);
  EXPECT_EQ(totals["duration_sum"], 0.25);

  EXPECT_FALSE(db_->Alive());
  ASSERT_TRUE(db_->SetAlive(123));
  ASSERT_TRUE(db_->SetAlive(456));
  EXPECT_EQ(db_->Alive(), 456);
  // Another connection (vxctl) reads what this one wrote.
  std::string error;
  auto reader = RunHistoryDatabase::Open(dir_.File("history.db"), false, &error);
  ASSERT_NE(reader, nullptr) << error;
  EXPECT_EQ(reader->Alive(), 456);
  // Without `create` a missing file is an error and is not made.
  EXPECT_EQ(RunHistoryDatabase::Open(dir_.File("none.db"), false, &error), nullptr);
}

TEST_F(RunHistoryDatabaseTest, RowsOfATimeSpanComeInTimeOrderAndTheVisitCanStop) {
  ASSERT_TRUE(db_->Insert(Started(1, "a", 9000)));
  ASSERT_TRUE(db_->Insert(
      RunRow{.id = 2, .job = "b", .due_ms = 4000, .result = "missed", .reason = "held"}));
  ASSERT_TRUE(db_->Insert(Started(3, "b", 6000)));
  ASSERT_TRUE(db_->Insert(Started(4, "a", 12000)));
  ASSERT_TRUE(db_->Insert(Started(5, "a", 1000)));
  std::vector<RunRow> seen;
  // Run 2 never started and counts at its due time, 4000, which the span includes; run 4 at 12000
  // falls on the excluded end.
  db_->EachBetween(4000, 12000, [&](const RunRow& row) {
    seen.push_back(row);
    return true;
  });
  EXPECT_EQ(Ids(seen), (std::vector<int64_t>{2, 3, 1}));
  EXPECT_EQ(seen[0].reason, "held");
  seen.clear();
  // The second visit returns false, so the rows at 6000 and later are not seen.
  db_->EachBetween(0, 100000, [&](const RunRow& row) {
    seen.push_back(row);
    return seen.size() < 2;
  });
  EXPECT_EQ(Ids(seen), (std::vector<int64_t>{5, 2}));
}

}  // namespace
}  // namespace vx
