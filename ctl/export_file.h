#ifndef VANTORIX_CTL_EXPORT_FILE_H_
#define VANTORIX_CTL_EXPORT_FILE_H_

#include <iosfwd>
#include <string>

namespace vx {

// Writes an export (a .reg file, a job list save file) to `file`. Exports carry
// scrambled passwords, so the file is a new one of mode 0600 whatever the
// umask, put in place whole by rename; an old file there is replaced, its mode
// not kept. A path that names something other than a regular file (a link,
// /dev/stdout among them, a device, a pipe, a folder) is refused rather than
// replaced.
// False, with a line on `err`, when nothing was written.
bool WriteExportFile(const std::string& file, const std::string& text, std::ostream& err);

}  // namespace vx

#endif  // VANTORIX_CTL_EXPORT_FILE_H_
