// The copy job against cp in the same run: one 1 GiB file, and 20,000 small files with a
// subfolder walk against cp -r. The job runs through its handler with iBufferSize 4096 and the
// service's defaults (no debug lines, no file-operation log), inside a pass as the job loop
// runs it. Sources and targets live under TMPDIR (about 2.3 GB at the
// peak) and are removed at the end; each copy starts with the page cache flushed to disk.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobs/files/copy_job.h"
#include "logs/log_writer.h"
#include "logs/operation_log_writer.h"
#include "platform/system_env.h"
#include "platform/trash.h"
#include "store/store_pass.h"
#include "testing/fake_clock.h"
#include "testing/store_fixture.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kBigFileBytes = int64_t{1} << 30;
constexpr int kSmallFiles = 20'000;
constexpr int kSmallFilesPerFolder = 1'000;

struct BenchTree {
  BenchTree() {
    const char* tmp = std::getenv("TMPDIR");
    root = std::string(tmp != nullptr ? tmp : "/tmp") + "/vx-file-copy-bench-" +
           std::to_string(getpid());
    fs::create_directories(root + "/big");
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
    std::ofstream big(root + "/big/one.bin", std::ios::binary);
    for (int64_t done = 0; done < kBigFileBytes; done += block.size()) {
      big.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    big.close();
    for (int i = 0; i < kSmallFiles; ++i) {
      // The first thousand at the top, the others a thousand to a subfolder.
      int group = i / kSmallFilesPerFolder;
      std::string folder = root + "/small" + (group == 0 ? "" : "/d" + std::to_string(group));
      if (i % kSmallFilesPerFolder == 0) fs::create_directories(folder);
      std::ofstream file(folder + "/f" + std::to_string(i) + ".dat", std::ios::binary);
      file.write(block.data(), 1000 + (i * 37) % 7000);
    }
    small_bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root + "/small")) {
      if (entry.is_regular_file()) small_bytes += static_cast<int64_t>(entry.file_size());
    }
  }
  ~BenchTree() { fs::remove_all(root); }

  std::string root;
  int64_t small_bytes = 0;
};

BenchTree& Tree() {
  static BenchTree tree;
  return tree;
}

// The copy job of the handler, on a store of its own.
class CopyJobRunner {
 public:
  CopyJobRunner(const std::string& source, const std::string& target, bool subfolders)
      : log_(fixture_.source(), &clock_, fixture_.home()),
        operation_log_(fixture_.source(), &clock_, fixture_.home()),
        trash_(fixture_.home() + "/Trash", &clock_) {
    fixture_.AddJob("Copy", {{"iJobType", "4"},
                             {"sSysSourceFileName0", source},
                             {"sSysTargetFileName0", target},
                             {"iBufferSize", "4096"},
                             {"bFileDoSubdirs", subfolders ? "1" : "0"}});
  }
  bool Run() {
    HandlerContext context{fixture_.source(),
                           std::string(kRootKey) + "\\TimedJobs",
                           log_,
                           operation_log_,
                           clock_,
                           fixture_.home(),
                           false,
                           [] {},
                           false,
                           trash_,
                           env_,
                           mail_,
                           false,
                           idle_reference_};
    // As the job loop runs it: inside a pass, a new run for the operation log.
    StorePass pass(fixture_.source());
    operation_log_.StartRun();
    return RunCopyJob(context, JobRun{"Copy", 0, ""}) == JobOutcome::kSucceeded;
  }

 private:
  StoreFixture fixture_;
  FakeClock clock_{At(2002, 4, 15, 10, 30)};
  LogWriter log_;
  OperationLogWriter operation_log_;
  Trash trash_;
  // File jobs ask nothing of the rest of the system.
  SystemEnv env_{nullptr};
  MailOptions mail_;
  LocalDateTime idle_reference_{1899, 12, 30};
};

void Prepare(benchmark::State& state, const std::string& target) {
  state.PauseTiming();
  fs::remove_all(target);
  sync();
  state.ResumeTiming();
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::abort();
}

void BM_CopyJobOneFile(benchmark::State& state) {
  std::string out = Tree().root + "/out-big/";
  CopyJobRunner job(Tree().root + "/big/one.bin", out, false);
  for (auto _ : state) {
    Prepare(state, out);
    if (!job.Run()) state.SkipWithError("copy job failed");
  }
  state.SetBytesProcessed(state.iterations() * kBigFileBytes);
  fs::remove_all(out);
}

void BM_CpOneFile(benchmark::State& state) {
  std::string out = Tree().root + "/out-big/";
  for (auto _ : state) {
    Prepare(state, out);
    Run("mkdir " + out + " && cp " + Tree().root + "/big/one.bin " + out);
  }
  state.SetBytesProcessed(state.iterations() * kBigFileBytes);
  fs::remove_all(out);
}

void BM_CopyJobSmallFiles(benchmark::State& state) {
  std::string out = Tree().root + "/out-small/";
  CopyJobRunner job(Tree().root + "/small/*.*", out, true);
  for (auto _ : state) {
    Prepare(state, out);
    if (!job.Run()) state.SkipWithError("copy job failed");
  }
  state.SetBytesProcessed(state.iterations() * Tree().small_bytes);
  state.SetItemsProcessed(state.iterations() * kSmallFiles);
  fs::remove_all(out);
}

void BM_CpRSmallFiles(benchmark::State& state) {
  std::string out = Tree().root + "/out-small";
  for (auto _ : state) {
    Prepare(state, out);
    Run("cp -r " + Tree().root + "/small " + out);
  }
  state.SetBytesProcessed(state.iterations() * Tree().small_bytes);
  state.SetItemsProcessed(state.iterations() * kSmallFiles);
  fs::remove_all(out);
}

BENCHMARK(BM_CpOneFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CopyJobOneFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CpRSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CopyJobSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vx::Tree();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
