/*
 * Controls NetworkManager connections by running nmcli and turning its exit code and output into
 * results. Listing parses the terse output into names; dialing first writes a password file if
 * there is a password, passes its path on the command line and deletes it once the command has
 * returned.
 */
#include "platform/dialup_manager.h"

#include <unistd.h>

#include <sstream>

#include "platform/run_command.h"
#include "platform/secret_file.h"

namespace vx {
namespace {

std::string Nmcli() { return ExternalCommand("nmcli"); }

// One secret line per kind of dial-up link, since the profile's kind is not
// known here; nmcli takes the one the link asks for.
std::string PasswordFile(const std::string& password, const std::string& scratch_dir) {
  std::string text;
  for (const char* setting : {"gsm.password", "cdma.password", "pppoe.password",
                              "vpn.secrets.password", "802-1x.password"}) {
    text += std::string(setting) + ":" + password + "\n";
  }
  return WriteSecretFile(scratch_dir, "dialup", text);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

bool DialupAvailable() {
  std::string output;
  return RunCommandForOutput({Nmcli(), "--version"}, &output) == 0;
}

std::optional<std::vector<std::string>> ActiveDialupConnections() {
  std::string output;
  if (RunCommandForOutput({Nmcli(), "-t", "-f", "NAME", "connection", "show", "--active"},
                          &output) != 0) {
    return std::nullopt;
  }
  std::vector<std::string> names;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    // Terse output escapes ":" and "\" with a backslash.
    std::string name;
    // A backslash is dropped and the character after it taken literally, so `a\:b` becomes `a:b`;
    // a backslash at the very end of the line is kept.
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      name += line[i];
    }
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

Status DialConnection(const std::string& name, const std::string& password,
                      const std::string& scratch_dir) {
  // PasswordFile writes one `setting:password` line per secret, so a line break would cut the
  // password short and start a bogus line.
  if (password.find('\n') != std::string::npos) {
    return Status::Failure("a password cannot hold a line break");
  }
  std::vector<std::string> argv = {Nmcli(), "connection", "up", "id", name};
  std::string secrets;
  if (!password.empty()) {
    secrets = PasswordFile(password, scratch_dir);
    if (secrets.empty()) return Status::Failure("cannot write the password file in " + scratch_dir);
    // Only the path becomes an argument, which keeps the password out of the process list.
    argv.insert(argv.end(), {"passwd-file", secrets});
  }
  std::string output, errors;
  int code = RunCommandForOutput(argv, &output, &errors);
  // Runs before the exit code is looked at, so the file goes away after a failed dial too.
  if (!secrets.empty()) unlink(secrets.c_str());
  if (code != 0) return Status::Failure(Trimmed(errors.empty() ? output : errors), code);
  return Status();
}

Status HangUpConnection(const std::string& name) {
  std::string output, errors;
  return ExitStatus(
      "nmcli connection down",
      RunCommandForOutput({Nmcli(), "connection", "down", "id", name}, &output, &errors));
}

}  // namespace vx
