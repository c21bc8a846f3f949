#ifndef VANTORIX_PLATFORM_SYSTEMD_UNIT_H_
#define VANTORIX_PLATFORM_SYSTEMD_UNIT_H_

#include <string>

namespace vx {

// Registration of the service with systemd: a unit file "<name>.service" in
// `unit_dir`, followed by "systemctl daemon-reload" when `systemctl` names an
// existing program (tests pass a unit folder and a fake of their own).
struct UnitSettings {
  std::string unit_dir = "/etc/systemd/system";
  std::string systemctl = "/usr/bin/systemctl";
  std::string name;
  std::string description;
  std::string exec_path;
  std::string home;
};

// The text of the unit file: a service of Type=notify that tells systemd when
// its start is done (READY=1) and keeps a watchdog on its tick (WatchdogSec),
// started after the network and the time synchronisation, restarted after a
// failure (a crash, a watchdog timeout) at most kStartLimitBurst times in
// kStartLimitIntervalSec, and that "systemctl enable" starts at boot
// (WantedBy=multi-user.target). Stopping it leaves the programs that jobs
// started running (KillMode=process). The Debian package installs this text.
std::string UnitText(const UnitSettings& unit);

inline constexpr int kWatchdogSec = 60;
inline constexpr int kRestartSec = 10;
inline constexpr int kStartLimitIntervalSec = 600;
inline constexpr int kStartLimitBurst = 5;

// Writes the unit (UnitText). It is not enabled: an administrator enables it
// with "systemctl enable" to have it start at boot.
bool InstallUnit(const UnitSettings& unit, std::string* error);
// Removes the unit; an absent unit is an error.
bool UninstallUnit(const UnitSettings& unit, std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SYSTEMD_UNIT_H_
