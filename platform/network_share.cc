#include "platform/network_share.h"

#include <unistd.h>

#include <vector>

#include "platform/outside_text.h"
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

Status ConnectShare(const ShareConnection& share, const std::string& scratch_dir) {
  if (share.local.empty()) return Status::Failure("a share needs a mount point");
  // A line break would add options of the caller's choosing to the file.
  if (HoldsLineBreakOrNul(share.user) || HoldsLineBreakOrNul(share.password)) {
    return Status::Failure("a user name or password cannot hold a line break or NUL");
  }
  std::string credentials = WriteCredentials(share, scratch_dir);
  if (credentials.empty()) {
    return Status::Failure("cannot write the credentials file in " + scratch_dir);
  }
  // "--" keeps a share or mount point that begins with "-" an operand, never an option.
  std::vector<std::string> argv = {
      ExternalCommand("mount"),    "-t",       "cifs", "-o", "credentials=" + credentials, "--",
      SlashedRemote(share.remote), share.local};
  int code = RunCommand(argv);
  unlink(credentials.c_str());
  return ExitStatus("mount", code);
}

Status DisconnectShare(const std::string& target, bool force) {
  std::vector<std::string> argv = {ExternalCommand("umount")};
  if (force) argv.push_back("--lazy");
  // "--" keeps a mount point such as "-a" an operand, never an option.
  argv.push_back("--");
  argv.push_back(target.find('\\') != std::string::npos ? SlashedRemote(target) : target);
  return ExitStatus("umount", RunCommand(argv));
}

}  // namespace vx
