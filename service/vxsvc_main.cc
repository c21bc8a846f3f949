// vxsvc: the scheduler service. Runs in the foreground (systemd's Type=notify:
// it reports through NOTIFY_SOCKET when it is ready, that its tick is alive
// and when it stops); /INSTALL and /UNINSTALL register it with systemd,
// /SILENT quiets them.
//
// Its options are in service/service_command_line.cc (also --help, --version
// and --man). VX_HOME stands in for --home, VX_UNIT_DIR for --unit-dir and
// VX_SYSTEMCTL names the systemctl program.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/core_dump_guard.h"
#include "platform/hive_set.h"
#include "platform/home_dir.h"
#include "platform/host_name.h"
#include "platform/posix_process_launcher.h"
#include "platform/service_notifier.h"
#include "platform/stop_signals.h"
#include "platform/store_config.h"
#include "platform/systemd_unit.h"
#include "platform/tick_timer.h"
#include "runtime/run_recorder.h"
#include "service/leadership.h"
#include "service/mainform.h"
#include "service/missed_while_down.h"
#include "service/service_command_line.h"
#include "vantorix_version.h"

namespace vx {
namespace {

int Register(const ServiceOptions& options) {
  UnitSettings unit;
  if (!options.unit_dir.empty()) unit.unit_dir = options.unit_dir;
  if (const char* systemctl = std::getenv("VX_SYSTEMCTL")) unit.systemctl = systemctl;
  unit.name = "Mainform";
  unit.description = "Vantorix NT Service";
  unit.exec_path = options.exec_path.empty() ? ExecutablePath() : options.exec_path;
  unit.home = ResolveHome(options.home);
  std::string error;
  bool ok = options.install ? InstallUnit(unit, &error) : UninstallUnit(unit, &error);
  if (!ok) {
    std::fprintf(stderr, "vxsvc: service %s failed: %s\n",
                 options.install ? "installation" : "removal", error.c_str());
    return 1;
  }
  if (!options.silent) {
    std::printf("%s\n", options.install ? "Service installed successfully"
                                        : "Service uninstalled successfully");
  }
  return 0;
}

int Run(const ServiceOptions& options) {
  // The service reads and unscrambles job passwords; nobody else may read them from its memory.
  if (!KeepOutOfCoreDumps()) std::fprintf(stderr, "vxsvc: cannot keep itself out of core dumps\n");
  std::string home = ResolveHome(options.home);
  std::string error;
  if (!EnsureDirectory(home, &error)) {
    std::fprintf(stderr, "vxsvc: cannot use home %s\n", error.c_str());
    return 1;
  }
  StoreConfig store_config;
  if (!ReadStoreConfig(home, &store_config, &error)) {
    std::fprintf(stderr, "vxsvc: %s\n", error.c_str());
    return 1;
  }
  SystemClock clock;
  HiveSet hives(home);
  PosixProcessLauncher launcher;
  TMainform service(home, &clock, &hives, &launcher);
  service.set_notifier(ServiceNotifier::FromEnvironment());
  // Without its history the service still runs its jobs; it records nothing.
  RunRecorder runs(home);
  bool recording = runs.Open(&error);
  if (recording) {
    service.set_run_recorder(&runs);
  } else {
    std::fprintf(stderr, "vxsvc: no history of runs: %s\n", error.c_str());
  }
  std::optional<MissedWhileDown> missed;
  // Services of one job group on a PostgreSQL store: one leads, the others
  // stand by; what was missed is looked for at each takeover instead.
  std::optional<Leadership> leadership;
  if (store_config.backend == StoreConfig::Backend::kPostgresql) {
    leadership.emplace(store_config, options.host_name.empty() ? HostName() : options.host_name);
    service.set_leadership(&*leadership, [&](const Takeover& taken) {
      if (!recording || !taken.previous_alive_ms) return;
      std::set<std::pair<std::string, int64_t>> claimed;
      int64_t now_ms = WallMilliseconds(clock.Now());
      if (!leadership->ledger().Claimed(*taken.previous_alive_ms, now_ms, &claimed)) {
        std::fprintf(stderr, "vxsvc: the run ledger could not be read: %s\n",
                     leadership->ledger().last_error().c_str());
        return;
      }
      missed.reset();
      missed.emplace(home, &hives, &runs, *taken.previous_alive_ms, clock.Now(),
                     std::move(claimed));
      missed->Begin();
    });
  } else if (recording) {
    missed.emplace(home, &hives, &runs, clock.Now());
  }
  service.Start();
  if (missed) missed->Begin();
  TickTimer timer(&clock);
  service.SetPump([&timer] { timer.Pump(); });
  bool ran = timer.Run({
      .interval_ms = [&] { return service.timer_interval_ms(); },
      .enabled = [&] { return service.timer_enabled(); },
      .tick = [&] { service.Tick(); },
      .stop = [&] { service.Stop(); },
  });
  if (!ran) {
    std::fprintf(stderr, "vxsvc: cannot set up the timer's signal handling\n");
    service.Stop();
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  vx::BlockStopSignals();
  vx::ServiceOptions options;
  if (const char* unit_dir = std::getenv("VX_UNIT_DIR")) options.unit_dir = unit_dir;
  std::string error;
  if (!vx::ParseServiceOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::fprintf(stderr, "vxsvc: %s\n%s", error.c_str(), vx::ServiceUsage().c_str());
    return 2;
  }
  if (options.help || options.version || options.man) {
    std::string text = options.help  ? vx::ServiceUsage()
                       : options.man ? vx::ServiceManPage(vx::kVersion)
                                     : std::string("vxsvc (Vantorix) ") + vx::kVersionText + "\n";
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (options.install || options.uninstall) return vx::Register(options);
  return vx::Run(options);
}
