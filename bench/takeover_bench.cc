// How long a job group is without an active service when its leader is
// killed (-9) or stopped (SIGSTOP): three vxsvc on one store on a PostgreSQL
// server of the tests' kind (127.0.0.1, fsync off), an every-second job, and
// `rounds` fail-overs of each kind. For each: from the signal to the new
// leader's takeover (its pass that takes over goes on to start what is due)
// and to the first start of the job by the new leader; median and worst.
//
//   takeover_bench VXSVC [ROUNDS]

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "testing/postgres_server.h"
#include "testing/service_group.h"

namespace vx {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int64_t FileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s median %7.0f ms  worst %7.0f ms  (%zu)\n", what, ms[ms.size() / 2], ms.back(),
              ms.size());
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: takeover_bench VXSVC [ROUNDS]\n");
    return 2;
  }
  int rounds = argc > 2 ? std::atoi(argv[2]) : 50;
  // Each figure shows as it is known, also when the output is a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string why;
  bool missing = false;
  PostgresServer* server = SharedPostgresServer(&why, &missing);
  if (server == nullptr) {
    std::fprintf(stderr, "takeover_bench: no PostgreSQL server: %s\n", why.c_str());
    return 1;
  }
  std::string database = server->NewDatabase(&why);
  ServiceGroup group(server, database, 3, argv[1]);
  if (database.empty() || !group.ok()) {
    std::fprintf(stderr, "takeover_bench: %s%s\n", why.c_str(), group.error().c_str());
    return 1;
  }
  group.WriteJobs({{"Every1", {{"iCustomTimeType", "6"}, {"iCustomTimeHourMin", "1"}}}});
  for (int i = 0; i < group.size(); ++i) group.Start(i);
  std::optional<GroupLeader> leader = group.WaitForLeader(0, 30'000);
  if (!leader) {
    std::fprintf(stderr, "takeover_bench: no leader\n%s", group.Logs().c_str());
    return 1;
  }
  for (int signal : {SIGKILL, SIGSTOP}) {
    std::vector<double> to_takeover;
    std::vector<double> to_start;
    for (int round = 0; round < rounds; ++round) {
      // The leader settles: it has started the job since it took over.
      std::this_thread::sleep_for(std::chrono::milliseconds(1'500));
      int index = group.IndexOf(leader->host);
      auto signalled = Clock::now();
      group.Service(index).Signal(signal);
      std::optional<GroupLeader> next;
      auto deadline = signalled + std::chrono::seconds(30);
      while (Clock::now() < deadline) {
        next = group.Leader();
        if (next && next->epoch > leader->epoch) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (!next || next->epoch <= leader->epoch) {
        std::fprintf(stderr, "takeover_bench: no takeover\n%s", group.Logs().c_str());
        return 1;
      }
      auto took_over = Clock::now();
      int64_t size = FileSize(group.DueFile());
      while (FileSize(group.DueFile()) == size && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      to_takeover.push_back(Ms(took_over - signalled));
      to_start.push_back(Ms(Clock::now() - signalled));
      if (signal == SIGSTOP) {
        group.Service(index).Signal(SIGCONT);
      } else {
        group.Service(index).Wait(20'000);
        group.Start(index);
      }
      leader = next;
    }
    const char* kind = signal == SIGKILL ? "kill -9" : "SIGSTOP";
    Report((std::string(kind) + ": to the takeover").c_str(), to_takeover);
    Report((std::string(kind) + ": to the first start").c_str(), to_start);
  }
  for (int i = 0; i < group.size(); ++i) group.Service(i).Signal(SIGTERM);
  for (int i = 0; i < group.size(); ++i) group.Service(i).Wait(30'000);
  return 0;
}

}  // namespace
}  // namespace vx

int main(int argc, char** argv) { return vx::Main(argc, argv); }
