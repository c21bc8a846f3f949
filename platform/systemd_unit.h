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

// Writes the unit (no [Install] section: the service starts on demand only).
bool InstallUnit(const UnitSettings& unit, std::string* error);
// Removes the unit; an absent unit is an error.
bool UninstallUnit(const UnitSettings& unit, std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SYSTEMD_UNIT_H_
