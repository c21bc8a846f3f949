#include "jobs/files/copy_target.h"

#include "jobs/files/dated_names.h"
#include "platform/directory.h"
#include "platform/file_info.h"

namespace vx {

std::string ResolveCopyTarget(const std::string& target, const std::string& source, Clock* clock) {
  std::string resolved = target;
  std::string::size_type date = resolved.find("<date>");
  if (date != std::string::npos) {
    resolved = UniqueDatedFolderName(resolved.substr(0, date), clock);
    // With every name of the day taken there is no folder; "" must not become "/".
    if (resolved.empty()) return resolved;
  }
  if (source.find('*') != std::string::npos && !resolved.ends_with('/')) resolved += '/';
  if (resolved.ends_with('/')) {
    if (!IsFolder(resolved)) MakeDirectory(resolved.substr(0, resolved.size() - 1));
  }
  return resolved;
}

}  // namespace vx
