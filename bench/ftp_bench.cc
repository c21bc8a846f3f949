// The FTP job against the curl command line in the same run, both on loopback against the
// pyftpdlib test server (testing/ftp_test_server) in passive mode: one 500 MB file up and down,
// and 2,000 small files up (a pattern upload through the file pass engine; curl -T "{...}" with
// 100 names per invocation, each reusing its connection) and down (a pattern download; curl with
// URL ranges of 100 files, "[0-99]", one invocation each). The job runs through its handler with
// the service's defaults (no debug lines, no file-operation log); its pump counts the nested passes
// a transfer would run. Files live under TMPDIR (about 1.5 GB at the peak) and are removed at the
// end.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jobs/files/ftp_job.h"
#include "logs/log_writer.h"
#include "logs/operation_log_writer.h"
#include "platform/system_env.h"
#include "platform/trash.h"
#include "store/password_scramble.h"
#include "testing/fake_clock.h"
#include "testing/ftp_test_server.h"
#include "testing/store_fixture.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kBigFileBytes = int64_t{500} << 20;
constexpr int kSmallFiles = 2'000;
constexpr int kCurlBatch = 100;

struct BenchFiles {
  BenchFiles() {
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
    for (const std::string& path : {Local("big.bin"), Remote("big.bin")}) {
      std::ofstream big(path, std::ios::binary);
      for (int64_t done = 0; done < kBigFileBytes; done += block.size()) {
        big.write(block.data(), static_cast<std::streamsize>(block.size()));
      }
    }
    fs::create_directories(Local("small"));
    fs::create_directories(Remote("small"));
    for (int i = 0; i < kSmallFiles; ++i) {
      std::string name = "/f" + std::to_string(i) + ".dat";
      for (const std::string& folder : {Local("small"), Remote("small")}) {
        std::ofstream file(folder + name, std::ios::binary);
        file.write(block.data(), 1000 + (i * 37) % 7000);
      }
      small_bytes += 1000 + (i * 37) % 7000;
    }
  }

  std::string Local(const std::string& name) const { return local.File(name); }
  std::string Remote(const std::string& name) const { return server.root() + "/" + name; }
  std::string Url(const std::string& path) const {
    return "ftp://127.0.0.1:" + std::to_string(server.port()) + "/" + path;
  }

  FtpTestServer server;
  TempDir local;
  int64_t small_bytes = 0;
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

// The FTP job of the handler, on a store of its own.
class FtpJobRunner {
 public:
  FtpJobRunner(std::initializer_list<std::pair<std::string, std::string>> values)
      : log_(fixture_.source(), &clock_, fixture_.home()),
        operation_log_(fixture_.source(), &clock_, fixture_.home()),
        trash_(fixture_.home() + "/Trash", &clock_) {
    fixture_.AddJob("Ftp", {{"iJobType", "8"},
                            {"sFTPServer", "127.0.0.1"},
                            {"iFTPPort", std::to_string(Files().server.port())},
                            {"sFTPUserId", "tester"},
                            {"sFTPPassword", ScrambleForStore("secret", ScrambleKey{})},
                            {"bFTPPassive", "1"}});
    fixture_.Set("TimedJobs\\Ftp", values);
  }
  bool Run() {
    HandlerContext context{fixture_.source(),
                           std::string(kRootKey) + "\\TimedJobs",
                           log_,
                           operation_log_,
                           clock_,
                           fixture_.home(),
                           false,
                           [this] { ++pumps_; },
                           false,
                           trash_,
                           env_,
                           mail_,
                           false,
                           idle_reference_};
    return RunFtpJob(context, JobRun{"Ftp", 0, ""}) == JobOutcome::kSucceeded;
  }
  int64_t pumps() const { return pumps_; }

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
  int64_t pumps_ = 0;
};

void Fresh(benchmark::State& state, const std::string& path) {
  state.PauseTiming();
  fs::remove_all(path);
  fs::create_directories(path);
  state.ResumeTiming();
}

void Shell(benchmark::State& state, const std::string& command) {
  if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
}

std::string Curl() { return "curl -sS --fail -u tester:secret "; }

void Report(benchmark::State& state, int64_t bytes, int files) {
  state.SetBytesProcessed(state.iterations() * bytes);
  if (files > 1) state.SetItemsProcessed(state.iterations() * files);
}

void ReportPumps(benchmark::State& state, const FtpJobRunner& job) {
  state.counters["pumps"] = benchmark::Counter(static_cast<double>(job.pumps()) /
                                               static_cast<double>(state.iterations()));
}

void BM_CurlUploadOneFile(benchmark::State& state) {
  for (auto _ : state) {
    Fresh(state, Files().Remote("up"));
    Shell(state, Curl() + "-T " + Files().Local("big.bin") + " " + Files().Url("up/big.bin"));
  }
  Report(state, kBigFileBytes, 1);
}

void BM_JobUploadOneFile(benchmark::State& state) {
  FtpJobRunner job(
      {{"iFTPGetOrSend", "1"}, {"sFTPFile0", Files().Local("big.bin")}, {"sFTPTarget0", "/up"}});
  for (auto _ : state) {
    Fresh(state, Files().Remote("up"));
    if (!job.Run()) state.SkipWithError("FTP job failed");
  }
  Report(state, kBigFileBytes, 1);
  ReportPumps(state, job);
}

void BM_CurlDownloadOneFile(benchmark::State& state) {
  for (auto _ : state) {
    Fresh(state, Files().Local("down"));
    Shell(state, Curl() + "-o " + Files().Local("down/big.bin") + " " + Files().Url("big.bin"));
  }
  Report(state, kBigFileBytes, 1);
}

void BM_JobDownloadOneFile(benchmark::State& state) {
  FtpJobRunner job(
      {{"iFTPGetOrSend", "0"}, {"sFTPFile0", "big.bin"}, {"sFTPTarget0", Files().Local("down")}});
  for (auto _ : state) {
    Fresh(state, Files().Local("down"));
    if (!job.Run()) state.SkipWithError("FTP job failed");
  }
  Report(state, kBigFileBytes, 1);
  ReportPumps(state, job);
}

// One curl invocation per 100 files, up and down, run once: curl 7.88.1 waits one second before
// many transfers after the first of an invocation (before every download: it does not read the
// EPSV reply it already holds), so one invocation for all 2,000 files took 103 s for the
// uploads, and one curl process per file costs a login each. Read its small-file figures as what
// the command line gives, not as a bound on FTP over loopback.
void BM_CurlUploadSmallFiles(benchmark::State& state) {
  std::string commands = "cd " + Files().Local("small");
  for (int batch = 0; batch < kSmallFiles; batch += kCurlBatch) {
    std::string names;
    for (int i = batch; i < batch + kCurlBatch; ++i) {
      names += (i > batch ? ",f" : "f") + std::to_string(i) + ".dat";
    }
    commands += " && " + Curl() + "-T '{" + names + "}' " + Files().Url("up/");
  }
  for (auto _ : state) {
    Fresh(state, Files().Remote("up"));
    Shell(state, commands);
  }
  Report(state, Files().small_bytes, kSmallFiles);
}

void BM_JobUploadSmallFiles(benchmark::State& state) {
  FtpJobRunner job({{"iFTPGetOrSend", "1"},
                    {"sFTPFile0", Files().Local("small/*.dat")},
                    {"sFTPTarget0", "/up"}});
  for (auto _ : state) {
    Fresh(state, Files().Remote("up"));
    if (!job.Run()) state.SkipWithError("FTP job failed");
  }
  Report(state, Files().small_bytes, kSmallFiles);
  ReportPumps(state, job);
}

void BM_CurlDownloadSmallFiles(benchmark::State& state) {
  std::string commands = "true";
  for (int batch = 0; batch < kSmallFiles; batch += kCurlBatch) {
    commands += " && " + Curl() + "-o '" + Files().Local("down") + "/f#1.dat' '" +
                Files().Url("small/f[" + std::to_string(batch) + "-" +
                            std::to_string(batch + kCurlBatch - 1) + "].dat'");
  }
  for (auto _ : state) {
    Fresh(state, Files().Local("down"));
    Shell(state, commands);
  }
  Report(state, Files().small_bytes, kSmallFiles);
}

void BM_JobDownloadSmallFiles(benchmark::State& state) {
  FtpJobRunner job({{"iFTPGetOrSend", "0"},
                    {"sServerDir", "small"},
                    {"sFTPFile0", "*.dat"},
                    {"sFTPTarget0", Files().Local("down")}});
  for (auto _ : state) {
    Fresh(state, Files().Local("down"));
    if (!job.Run()) state.SkipWithError("FTP job failed");
  }
  Report(state, Files().small_bytes, kSmallFiles);
  ReportPumps(state, job);
}

BENCHMARK(BM_CurlUploadOneFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_JobUploadOneFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlDownloadOneFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_JobDownloadOneFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlUploadSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_JobUploadSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlDownloadSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_JobDownloadSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vx::Files();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
