// The history of runs at the size of a busy installation: what recording one
// run adds to a pass (the service's RunRecorder: a run id, the output file's
// name, the row at the start, the end with its totals, the cut of the output
// and the count pruning), and what `vxctl job runs` costs on 1,000,000 rows.

#include <benchmark/benchmark.h>

#include <memory>

#include "logs/run_paths.h"
#include "platform/run_history_database.h"
#include "runtime/run_recorder.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

constexpr int kJobs = 100;
constexpr int64_t kRows = 1'000'000;

// A history of kRows rows, spread over kJobs jobs, each row of the size the
// service writes; made once and shared by the benchmarks that only read.
class BigHistory {
 public:
  BigHistory() {
    std::string error;
    db_ = RunHistoryDatabase::Open(RunHistoryPath(home_.path()), true, &error);
    db_->Begin();
    for (int64_t id = 1; id <= kRows; ++id) {
      std::string job = "Job" + std::to_string(id % kJobs);
      RunRow row{.id = id,
                 .job = job,
                 .host = "host",
                 .trigger = "every 1 seconds",
                 .due_ms = id * 1000,
                 .start_ms = id * 1000 + 3,
                 .end_ms = id * 1000 + 50,
                 .duration_ms = 47,
                 .exit_code = 0,
                 .result = "succeeded",
                 .output = RunOutputPath(home_.path(), job, id)};
      db_->Insert(row);
    }
    db_->Commit();
  }
  const std::string& home() const { return home_.path(); }

 private:
  TempDir home_;
  std::unique_ptr<RunHistoryDatabase> db_;
};

BigHistory& Shared() {
  static BigHistory* history = new BigHistory();
  return *history;
}

// `vxctl job runs NAME`: a connection opened, the newest 20 rows of one job.
void BM_JobRunsOnAMillionRows(benchmark::State& state) {
  BigHistory& history = Shared();
  for (auto _ : state) {
    std::string error;
    auto db = RunHistoryDatabase::Open(RunHistoryPath(history.home()), false, &error);
    benchmark::DoNotOptimize(db->JobRuns("job42", 20));
  }
}
BENCHMARK(BM_JobRunsOnAMillionRows)->Unit(benchmark::kMillisecond);

// One program run as the job loop records it: the run id, the output file's
// name, the row at the start, the end with its totals and the cut of the
// output (the file is small, so nothing is cut).
// A recorder on a history of its own.
struct FreshRecorder {
  FreshRecorder() : runs(home.path()) {
    std::string error;
    runs.Open(&error);
  }
  TempDir home;
  RunRecorder runs;
};

void BM_RecordOneRun(benchmark::State& state) {
  FreshRecorder fresh;
  RunRecorder& runs = fresh.runs;
  int64_t now = 1'000'000'000;
  for (auto _ : state) {
    state.PauseTiming();
    int64_t id = runs.NewRunId();
    std::string output = runs.OutputFile("Every", id);
    // The launcher's part: the program's file, with a line of output.
    WriteWholeFile(output, "hello\n");
    state.ResumeTiming();
    runs.Started(RunRow{.id = id,
                        .job = "Every",
                        .trigger = "every 1 seconds",
                        .due_ms = now,
                        .start_ms = now,
                        .result = "running",
                        .output = output});
    runs.Ended("Every", id, now + 5, 0, "succeeded", true);
    now += 1000;
  }
}
BENCHMARK(BM_RecordOneRun)->Unit(benchmark::kMicrosecond);

// A pass of the service with nothing to record: the time it last ran.
void BM_PassWithoutRuns(benchmark::State& state) {
  FreshRecorder fresh;
  int64_t now = 1'000'000'000;
  for (auto _ : state) {
    fresh.runs.Pass(now);
    now += 1000;
  }
}
BENCHMARK(BM_PassWithoutRuns)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
