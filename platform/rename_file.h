#ifndef VANTORIX_PLATFORM_RENAME_FILE_H_
#define VANTORIX_PLATFORM_RENAME_FILE_H_

#include <string>

namespace vx {

enum class RenameStatus { kRenamed, kTargetExists, kOtherFileSystem, kFailed };

// Gives the entry `from` the name `to`, which may lie in another folder of the same file system,
// and never replaces an entry that bears that name already. File systems that cannot refuse the
// replacement themselves get a plain rename after a check that the name is free. On failure
// `error` says why (not set for kTargetExists and kOtherFileSystem).
RenameStatus RenameNoReplace(const std::string& from, const std::string& to, std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_RENAME_FILE_H_
