/*
 * Finds, queries and changes systemd units by running systemctl and reading its output or exit
 * code. Each function starts its command with Systemctl(), which adds the remote computer, and
 * appends a subcommand. ServiceUnitName gives the unit name that the other functions take; its
 * empty result for "not found" is turned down by them without running anything.
 */
#include "platform/service_manager.h"

#include <sstream>
#include <vector>

#include "platform/ascii.h"
#include "platform/run_command.h"

namespace vx {
namespace {

// The common start of the commands: the program alone for this machine, or the program, "-H" and
// "db1" for the computer db1.
std::vector<std::string> Systemctl(const std::string& computer) {
  std::vector<std::string> argv = {ExternalCommand("systemctl")};
  if (!computer.empty()) {
    argv.push_back("-H");
    argv.push_back(computer);
  }
  return argv;
}

}  // namespace

std::string ServiceUnitName(const std::string& computer, const std::string& display_name) {
  if (display_name.empty()) return "";
  std::vector<std::string> argv = Systemctl(computer);
  // --all lists inactive units too, so a stopped service can be found. The other switches keep the
  // output parseable: no header or footer, no tree or bullets, no pager and no shortened names.
  for (const char* arg : {"list-units", "--type=service", "--all", "--no-legend", "--plain",
                          "--no-pager", "--full"}) {
    argv.push_back(arg);
  }
  std::string output;
  if (RunCommandForOutput(argv, &output) != 0) return "";
  std::istringstream lines(output);
  std::string line;
  // Each line: unit, load state, active state, sub-state, then the description.
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string unit, load, active, sub, description;
    if (!(fields >> unit >> load >> active >> sub)) continue;
    // The description may hold spaces, so it is the rest of the line: "demo.service loaded active
    // running Demo Service" gives "Demo Service".
    std::getline(fields >> std::ws, description);
    // The first matching line wins. Only the description ignores letter case; a unit name has to
    // match exactly.
    if (EqualsIgnoreAsciiCase(description, display_name) || unit == display_name ||
        unit == display_name + ".service") {
      return unit;
    }
  }
  return "";
}

bool ServiceIsRunning(const std::string& computer, const std::string& unit) {
  if (unit.empty()) return false;
  std::vector<std::string> argv = Systemctl(computer);
  argv.insert(argv.end(), {"is-active", "--quiet", unit});
  return RunCommand(argv) == 0;
}

ServiceState QueryServiceState(const std::string& computer, const std::string& unit) {
  if (unit.empty()) return ServiceState::kUnknown;
  std::vector<std::string> argv = Systemctl(computer);
  argv.insert(argv.end(), {"is-active", unit});
  std::string output;
  RunCommandForOutput(argv, &output);  // the exit code only says "not active"
  // When the command printed nothing, the state is empty and falls through to kUnknown.
  std::string state = output.substr(0, output.find('\n'));
  if (state == "active") return ServiceState::kRunning;
  if (state == "inactive" || state == "failed") return ServiceState::kStopped;
  if (state == "activating" || state == "deactivating" || state == "reloading") {
    return ServiceState::kPending;
  }
  return ServiceState::kUnknown;
}

Status RequestServiceChange(const std::string& computer, const std::string& unit, bool start) {
  if (unit.empty()) return Status::Failure("no unit to " + std::string(start ? "start" : "stop"));
  std::vector<std::string> argv = Systemctl(computer);
  argv.insert(argv.end(), {start ? "start" : "stop", "--no-block", unit});
  return ExitStatus(argv.front(), RunCommand(argv));
}

}  // namespace vx
