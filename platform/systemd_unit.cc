/*
 * Builds the service's systemd unit file and puts it in or takes it out of the unit folder.
 * Installing writes the text to a temporary neighbour, renames it over the final name and then has
 * systemd reload; uninstalling removes the file and reloads likewise. A failed step ends the call
 * with false and a reason in `error`.
 */
#include "platform/systemd_unit.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/run_command.h"

namespace vx {
namespace {

std::string UnitPath(const UnitSettings& unit) {
  return unit.unit_dir + "/" + unit.name + ".service";
}

// systemd's quoting for one ExecStart argument.
std::string Quoted(const std::string& arg) {
  // Quotes and backslashes get a backslash, and % is doubled because systemd expands specifiers
  // even inside quotes: 100% becomes "100%%".
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

bool ReloadDaemon(const UnitSettings& unit, std::string* error) {
  if (access(unit.systemctl.c_str(), X_OK) != 0) return true;  // no systemd here
  if (RunCommand({unit.systemctl, "daemon-reload"}) == 0) return true;
  *error = unit.systemctl + " daemon-reload failed";
  return false;
}

}  // namespace

std::string UnitText(const UnitSettings& unit) {
  std::ostringstream text;
  text << "[Unit]\n"
       << "Description=" << unit.description << "\n"
       << "Wants=network-online.target\n"
       << "After=network-online.target time-sync.target\n"
       << "StartLimitIntervalSec=" << kStartLimitIntervalSec << "\n"
       << "StartLimitBurst=" << kStartLimitBurst << "\n\n"
       << "[Service]\n"
       << "Type=notify\n"
       << "NotifyAccess=main\n"
       << "ExecStart=" << Quoted(unit.exec_path) << " --home " << Quoted(unit.home) << "\n"
       << "KillSignal=SIGTERM\n"
       << "KillMode=process\n"
       << "Restart=on-failure\n"
       << "RestartSec=" << kRestartSec << "\n"
       << "WatchdogSec=" << kWatchdogSec << "\n\n"
       << "[Install]\n"
       << "WantedBy=multi-user.target\n";
  return text.str();
}

bool InstallUnit(const UnitSettings& unit, std::string* error) {
  std::string path = UnitPath(unit);
  // The temporary file sits in the same folder, so the rename stays within one file system and
  // swaps the unit in one step; a reader never sees half a text.
  std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << UnitText(unit);
    // Flushing first brings a late write error, such as a full disk, into the stream state tested
    // next. The block then closes the file before the rename.
    out.flush();
    if (!out) {
      *error = temp + ": " + std::strerror(errno);
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = path + ": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  // If the reload fails the call returns false, but the new unit file is already in place.
  return ReloadDaemon(unit, error);
}

bool UninstallUnit(const UnitSettings& unit, std::string* error) {
  std::string path = UnitPath(unit);
  if (std::remove(path.c_str()) != 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  return ReloadDaemon(unit, error);
}

}  // namespace vx
