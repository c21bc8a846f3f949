#ifndef VANTORIX_INSTALLER_SCRATCH_NAME_H_
#define VANTORIX_INSTALLER_SCRATCH_NAME_H_

#include <string>
#include <string_view>

#include "installer/status.h"

namespace vx {

// Paths are kept below this length, the limit of the installer's path buffers.
inline constexpr size_t kPathBufferSize = 260;

// The name of try `attempt` (0 = the bare name) for `template_name`. With
// `short_name` the name is DOS-safe: base at most 8 characters, extension at
// most 4 including its dot, lower case raised, characters outside the DOS set
// turned into "_", and the collision suffix "~N" fitted into the 8 base
// characters. Without it the name is kept and the suffix is "(N)".
std::string UniqueNameCandidate(std::string_view template_name, bool short_name, int attempt);

// Reserves a new, empty file in `directory` named after `template_name`: the
// bare name first, then with suffixes 1, 2, 3, ..., up to 10 000 tries. Each
// try creates the file exclusively and closes it at once; the file stays as
// the reservation and `*path` receives its full path. A name that already
// exists moves on to the next number; any other error fails with its errno
// (a refused permission here belongs to the directory, not to the name, so
// trying further names would only fail 10 000 times), as does a path that
// would not fit the path buffer (ENAMETOOLONG).
Status ReserveUniqueName(const std::string& directory, std::string_view template_name,
                         bool short_name, std::string* path);

}  // namespace vx

#endif  // VANTORIX_INSTALLER_SCRATCH_NAME_H_
