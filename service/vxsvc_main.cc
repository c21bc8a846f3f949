// vxsvc: the scheduler service. Runs in the foreground (systemd's Type=simple);
// /INSTALL and /UNINSTALL register it with systemd, /SILENT quiets them.
//
//   vxsvc [--home DIR] [/INSTALL | /UNINSTALL] [/SILENT] [--unit-dir DIR]
//
// VX_HOME stands in for --home, VX_UNIT_DIR for --unit-dir and VX_SYSTEMCTL
// names the systemctl program.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/hive_set.h"
#include "platform/home_dir.h"
#include "platform/posix_process_launcher.h"
#include "platform/stop_signals.h"
#include "platform/systemd_unit.h"
#include "platform/tick_timer.h"
#include "service/mainform.h"

namespace vx {
namespace {

struct Options {
  std::string home;
  std::string unit_dir;
  bool install = false;
  bool uninstall = false;
  bool silent = false;
};

bool IsSwitch(const std::string& arg, const char* name) {
  return (arg.size() > 1 && (arg[0] == '/' || arg[0] == '-')) &&
         EqualsIgnoreAsciiCase(std::string_view(arg).substr(1), name);
}

int Usage() {
  std::fprintf(stderr,
               "usage: vxsvc [--home DIR] [/INSTALL | /UNINSTALL] [/SILENT] [--unit-dir DIR]\n");
  return 2;
}

int Register(const Options& options) {
  UnitSettings unit;
  if (!options.unit_dir.empty()) unit.unit_dir = options.unit_dir;
  if (const char* systemctl = std::getenv("VX_SYSTEMCTL")) unit.systemctl = systemctl;
  unit.name = "Mainform";
  unit.description = "Vantorix NT Service";
  unit.exec_path = ExecutablePath();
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

int Run(const Options& options) {
  std::string home = ResolveHome(options.home);
  std::string error;
  if (!EnsureDirectory(home, &error)) {
    std::fprintf(stderr, "vxsvc: cannot use home %s\n", error.c_str());
    return 1;
  }
  SystemClock clock;
  HiveSet hives(home);
  PosixProcessLauncher launcher;
  TMainform service(home, &clock, &hives, &launcher);
  service.Start();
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
  vx::Options options;
  if (const char* unit_dir = std::getenv("VX_UNIT_DIR")) options.unit_dir = unit_dir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--home" || arg == "--unit-dir") && i + 1 < argc) {
      (arg == "--home" ? options.home : options.unit_dir) = argv[++i];
    } else if (vx::IsSwitch(arg, "INSTALL")) {
      options.install = true;
    } else if (vx::IsSwitch(arg, "UNINSTALL")) {
      options.uninstall = true;
    } else if (vx::IsSwitch(arg, "SILENT")) {
      options.silent = true;
    } else {
      return vx::Usage();
    }
  }
  if (options.install && options.uninstall) return vx::Usage();
  if (options.install || options.uninstall) return vx::Register(options);
  return vx::Run(options);
}
