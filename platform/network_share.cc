#include "platform/network_share.h"

#include <unistd.h>

#include <vector>

#include "platform/run_command.h"
#include "platform/secret_file.h"

namespace vx {
namespace {

std::string SlashedRemote(std::string remote) {
  for (char& c : remote) {
    if (c == '\\') c = '/';
  }
  return remote;
}

// Writes the credentials into a new file of mode 0600; its path, or "" on failure.
std::string WriteCredentials(const ShareConnection& share, const std::string& scratch_dir) {
  return WriteSecretFile(scratch_dir, "credentials",
                         "username=" + share.user + "\npassword=" + share.password + "\n");
}

}  // namespace

bool ConnectShare(const ShareConnection& share, const std::string& scratch_dir,
                  std::string* error) {
  if (share.local.empty()) {
    *error = "a share needs a mount point";
    return false;
  }
  // A line break would add options of the caller's choosing to the file.
  if (share.user.find('\n') != std::string::npos ||
      share.password.find('\n') != std::string::npos) {
    *error = "a user name or password cannot hold a line break";
    return false;
  }
  std::string credentials = WriteCredentials(share, scratch_dir);
  if (credentials.empty()) {
    *error = "cannot write the credentials file in " + scratch_dir;
    return false;
  }
  std::vector<std::string> argv = {ExternalCommand("mount"),    "-t",        "cifs",
                                   SlashedRemote(share.remote), share.local, "-o",
                                   "credentials=" + credentials};
  int code = RunCommand(argv);
  unlink(credentials.c_str());
  if (code != 0) {
    *error = "mount ended with exit code " + std::to_string(code);
    return false;
  }
  return true;
}

bool DisconnectShare(const std::string& target, bool force, std::string* error) {
  std::vector<std::string> argv = {ExternalCommand("umount")};
  if (force) argv.push_back("--lazy");
  argv.push_back(target.find('\\') != std::string::npos ? SlashedRemote(target) : target);
  int code = RunCommand(argv);
  if (code != 0) {
    *error = "umount ended with exit code " + std::to_string(code);
    return false;
  }
  return true;
}

}  // namespace vx
