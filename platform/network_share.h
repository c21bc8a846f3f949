#ifndef VANTORIX_PLATFORM_NETWORK_SHARE_H_
#define VANTORIX_PLATFORM_NETWORK_SHARE_H_

#include <string>

#include "platform/status.h"

namespace vx {

// Network shares (SMB/CIFS) mounted through the system's mount helpers:
// `mount -t cifs` and `umount` ($VX_MOUNT and $VX_UMOUNT stand in for them).
// The local name is the mount point; the remote name is "\\server\share" or
// "//server/share". Credentials go to the helper in a file of mode 0600 that
// is removed afterwards, never on a command line.
struct ShareConnection {
  std::string local;
  std::string remote;
  std::string user;
  std::string password;
};

// Mounts the share; a failure says why (the helper's exit code among it). A folder for the
// credentials file is needed: `scratch_dir`, which only its owner may read.
Status ConnectShare(const ShareConnection& share, const std::string& scratch_dir);

// Unmounts `target` (a mount point or a remote name); `force` detaches it even
// while files are open on it (a lazy unmount).
Status DisconnectShare(const std::string& target, bool force);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_NETWORK_SHARE_H_
