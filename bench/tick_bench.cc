// The list rebuild of 600 job keys, and one scheduler pass over a table of 501
// loaded, waiting fixed-time jobs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "scheduling/job_list.h"
#include "service/mainform.h"
#include "testing/fake_clock.h"
#include "testing/fake_process_launcher.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

// Writes `count` waiting job keys below the root key, named Job000, Job001 and so on, inside one
// batch so that the hive gets them as a single change. Three digits keep the names the same width
// up to 1000 jobs.
void AddJobs(StoreFixture& fixture, int count) {
  HiveDatabase* hive = fixture.hives().Get(Hive::kLocalMachine);
  hive->BeginBatch();
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Job%03d", i);
    std::string key = std::string(kRootKey) + "\\TimedJobs\\" + name;
    // Registry texts carry their terminating null as part of the data, so one is appended to each
    // value here.
    auto text = [](std::string value) { return value + '\0'; };
    hive->WriteValue(key, RegValue{"sJobName", kRegSz, text(name)});
    hive->WriteValue(key, RegValue{"iFrequency", kRegSz, text("1")});
    // All due late in the evening: the passes measured only test them.
    hive->WriteValue(key, RegValue{"iHour", kRegSz, text("23")});
    // Spreads the start times over the hour: job 61 gets minute 1, and 600 jobs put ten on each
    // minute.
    hive->WriteValue(key, RegValue{"iMin", kRegSz, text(std::to_string(i % 60))});
    hive->WriteValue(key, RegValue{"sProgram", kRegSz, text("/bin/true")});
  }
  hive->EndBatch(true);
}

void BM_RebuildOf600JobKeys(benchmark::State& state) {
  StoreFixture fixture;
  AddJobs(fixture, 600);
  FakeClock clock(At(2002, 4, 15, 10, 5, 30));
  ServiceContext context(&clock, fixture.home());
  context.source = fixture.source();
  // The log writer is built from context.source, so the source has to be assigned first.
  context.log = LogWriter(context.source, &clock, fixture.home());
  for (auto _ : state) {
    RebuildJobList(context);
    benchmark::DoNotOptimize(context.table.count());
  }
}
BENCHMARK(BM_RebuildOf600JobKeys)->Unit(benchmark::kMillisecond);

void BM_PassOver501WaitingJobs(benchmark::State& state) {
  StoreFixture fixture;
  AddJobs(fixture, 501);
  FakeClock clock(At(2002, 4, 15, 10, 5, 30));
  FakeProcessLauncher launcher;
  TMainform service(fixture.home(), &clock, &fixture.hives(), &launcher);
  service.Start();
  // This first pass stays outside the timed loop, so the cost of handling the change signal is not
  // measured.
  clock.AdvanceSeconds(1);
  service.Tick();  // takes the missing change signal
  for (auto _ : state) {
    // Moves the fake clock on by one second before each pass, so every pass sees a new time.
    clock.AdvanceSeconds(1);
    service.Tick();
  }
  state.counters["jobs"] = service.context().table.count();
}
BENCHMARK(BM_PassOver501WaitingJobs)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
