// Store reads and writes on a hive the size of a large installation: 1,000 job
// keys of 50 values each. Each iteration constructs a store on the job group
// key, as every caller in the service does. Reads run inside a pass, as the
// service's do, unless the name says otherwise.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/hive_set.h"
#include "store/brell_reg_ini_file.h"
#include "store/store_pass.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

constexpr char kJobGroupKey[] = "Software\\Brell Software\\Vantorix\\TimedJobs";

class LargeHive {
 public:
  LargeHive() : hives_(home_.path()) {
    source_ = StoreSource{false, "", Hive::kLocalMachine, &hives_};
    HiveDatabase* hive = hives_.Get(Hive::kLocalMachine);
    hive->BeginBatch();
    for (int job = 0; job < 1000; ++job) {
      std::string key = std::string(kJobGroupKey) + "\\Job" + std::to_string(job);
      for (int value = 0; value < 50; ++value) {
        std::string text = std::to_string(job * 100 + value);
        text.push_back('\0');
        hive->WriteValue(key, RegValue{"iValue" + std::to_string(value), kRegSz, text});
      }
    }
    hive->EndBatch(true);
  }
  const StoreSource& source() const { return source_; }

 private:
  TempDir home_;
  HiveSet hives_;
  StoreSource source_;
};

LargeHive& Hive1000() {
  static LargeHive* hive = new LargeHive();
  return *hive;
}

void BM_ReadTextExisting(benchmark::State& state) {
  LargeHive& hive = Hive1000();
  StorePass pass(hive.source());
  int job = 0;
  for (auto _ : state) {
    TBrellRegIniFile store(hive.source(), kJobGroupKey);
    benchmark::DoNotOptimize(store.ReadText("Job" + std::to_string(job++ % 1000), "iValue25", ""));
  }
}
BENCHMARK(BM_ReadTextExisting);

void BM_ReadTextMissing(benchmark::State& state) {
  LargeHive& hive = Hive1000();
  StorePass pass(hive.source());
  int job = 0;
  for (auto _ : state) {
    TBrellRegIniFile store(hive.source(), kJobGroupKey);
    benchmark::DoNotOptimize(store.ReadText("Job" + std::to_string(job++ % 1000), "sNone", ""));
  }
}
BENCHMARK(BM_ReadTextMissing);

void BM_ReadNumberExisting(benchmark::State& state) {
  LargeHive& hive = Hive1000();
  StorePass pass(hive.source());
  int job = 0;
  for (auto _ : state) {
    TBrellRegIniFile store(hive.source(), kJobGroupKey);
    benchmark::DoNotOptimize(store.ReadNumber("Job" + std::to_string(job++ % 1000), "iValue7", 0));
  }
}
BENCHMARK(BM_ReadNumberExisting);

void BM_ReadNumberMissing(benchmark::State& state) {
  LargeHive& hive = Hive1000();
  StorePass pass(hive.source());
  int job = 0;
  for (auto _ : state) {
    TBrellRegIniFile store(hive.source(), kJobGroupKey);
    benchmark::DoNotOptimize(store.ReadNumber("Job" + std::to_string(job++ % 1000), "iNone", 0));
  }
}
BENCHMARK(BM_ReadNumberMissing);

// Reads on one store without constructing it again: the cost of the value
// lookup alone.
void BM_ReadTextSameStore(benchmark::State& state) {
  LargeHive& hive = Hive1000();
  StorePass pass(hive.source());
  TBrellRegIniFile store(hive.source(), kJobGroupKey);
  int job = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.ReadText("Job" + std::to_string(job++ % 1000), "iValue25", ""));
  }
}
BENCHMARK(BM_ReadTextSameStore);

// Outside a pass (vxctl, the console) every read first asks the hive whether
// another connection committed.
void BM_ReadTextOutsidePass(benchmark::State& state) {
  LargeHive& hive = Hive1000();
  int job = 0;
  for (auto _ : state) {
    TBrellRegIniFile store(hive.source(), kJobGroupKey);
    benchmark::DoNotOptimize(store.ReadText("Job" + std::to_string(job++ % 1000), "iValue25", ""));
  }
}
BENCHMARK(BM_ReadTextOutsidePass);

// A pass that writes the end values of one job: one commit and one sync.
void BM_PassWritingThreeValues(benchmark::State& state) {
  LargeHive& hive = Hive1000();
  int job = 0;
  for (auto _ : state) {
    StorePass pass(hive.source());
    TBrellRegIniFile store(hive.source(), kJobGroupKey);
    std::string name = "Job" + std::to_string(job++ % 1000);
    store.WriteText(name, "sLastEndDate", "2002-04-15");
    store.WriteText(name, "sLastEndTime", "10:05:30 am");
    store.WriteText(name, "bLastStartStatus", "1");
  }
}
BENCHMARK(BM_PassWritingThreeValues);

// Outside a pass every write is its own durable transaction (synchronous=FULL), so this
// measures the disk's fsync as much as the store.
void BM_WriteText(benchmark::State& state) {
  LargeHive& hive = Hive1000();
  int job = 0;
  for (auto _ : state) {
    TBrellRegIniFile store(hive.source(), kJobGroupKey);
    store.WriteText("Job" + std::to_string(job++ % 1000), "sLastEndTime", "10:05:30 am");
  }
}
BENCHMARK(BM_WriteText);

}  // namespace
}  // namespace vx

BENCHMARK_MAIN();
