/*
 * Ensures the folder on each call and drops the error text, so callers learn only that it failed.
 */
#include "jobs/system/credential_folder.h"

#include "platform/home_dir.h"

namespace vx {

std::string CredentialFolder(HandlerContext& handler) {
  std::string folder = handler.home + "/run";
  std::string error;
  return EnsureDirectory(folder, &error) ? folder : "";
}

}  // namespace vx
