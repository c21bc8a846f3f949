// The console's day at a glance on a busy history: a job every second for the
// last day (86,400 rows) beside 99 jobs every quarter hour, read from the
// history's time index row by row into DayTimeline, with the next day's
// 86,400 planned starts of the every-second job; and what comes out of it.

#include <benchmark/benchmark.h>

#include <memory>

#include "console/day_timeline.h"
#include "logs/run_paths.h"
#include "platform/run_history_database.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

constexpr int64_t kDayMs = 86'400'000;
constexpr int kOtherJobs = 99;

class DayOfHistory {
 public:
  DayOfHistory() {
    std::string error;
    db_ = RunHistoryDatabase::Open(RunHistoryPath(home_.path()), true, &error);
    db_->Begin();
    int64_t id = 0;
    auto add = [&](const std::string& job, int64_t at, const char* result) {
      ++id;
      db_->Insert(RunRow{.id = id,
                         .job = job,
                         .host = "host",
                         .trigger = "every 1 seconds",
                         .due_ms = at,
                         .start_ms = at + 3,
                         .end_ms = at + 50,
                         .duration_ms = 47,
                         .exit_code = 0,
                         .result = result,
                         .output = RunOutputPath(home_.path(), job, id)});
    };
    for (int64_t s = 0; s < 86'400; ++s)
      add("Often", s * 1000, s % 5000 == 7 ? "failed" : "succeeded");
    for (int job = 0; job < kOtherJobs; ++job) {
      for (int64_t at = 0; at < kDayMs; at += 15 * 60'000)
        add("Job" + std::to_string(job), at, "succeeded");
    }
    db_->Commit();
  }
  const std::string& home() const { return home_.path(); }

 private:
  TempDir home_;
  std::unique_ptr<RunHistoryDatabase> db_;
};

void BM_DayAtAGlanceOfABusyHistory(benchmark::State& state) {
  static DayOfHistory* history = new DayOfHistory();
  size_t shown = 0;
  for (auto _ : state) {
    std::string error;
    auto db = RunHistoryDatabase::Open(RunHistoryPath(history->home()), false, &error);
    DayTimeline day(0, 2 * kDayMs);
    db->EachBetween(0, kDayMs, [&](const RunRow& row) {
      day.Add(row.job, TimelineMark{row.start_ms, TimelineKindOf(row.result), row.trigger, row.id});
      return true;
    });
    for (int64_t s = 0; s < 86'400; ++s) {
      day.Add("Often", TimelineMark{kDayMs + s * 1000, TimelineKind::kPlanned, "every 1 seconds"});
    }
    shown = 0;
    for (int job = 0; job < kOtherJobs; ++job) {
      DayTimeline::Row row = day.RowOf("Job" + std::to_string(job));
      shown += row.marks.size() + row.bands.size();
    }
    DayTimeline::Row often = day.RowOf("Often");
    shown += often.marks.size() + often.bands.size();
    benchmark::DoNotOptimize(shown);
  }
  state.counters["marks_and_bands"] = static_cast<double>(shown);
}
BENCHMARK(BM_DayAtAGlanceOfABusyHistory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
