#include "ctl/export_file.h"

#include <optional>
#include <ostream>

#include "platform/file_info.h"
#include "platform/replace_file.h"

namespace vx {

bool WriteExportFile(const std::string& file, const std::string& text, std::ostream& err) {
  // The path itself, not what a link there leads to: the rename would replace the link (think
  // of /dev/stdout, a link to a regular file when output goes to one).
  std::optional<FileInfo> info = StatLink(file);
  if (info && info->kind != FileKind::kRegular) {
    err << "vxctl: " << file << " is not a regular file; - writes to standard output\n";
    return false;
  }
  if (!ReplaceFileContents(file, text, FileReaders::kOwnerOnly)) {
    err << "vxctl: cannot write " << file << "\n";
    return false;
  }
  return true;
}

}  // namespace vx
