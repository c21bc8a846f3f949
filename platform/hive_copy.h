#ifndef VANTORIX_PLATFORM_HIVE_COPY_H_
#define VANTORIX_PLATFORM_HIVE_COPY_H_

#include <string>

namespace vx {

// Copies the hive file `from` whole into a new file `to`, as one consistent
// state even while another process writes it. `from` is opened read-only, so
// the copy never changes the hive it is taken from. On failure returns false
// and sets `error`.
bool CopyHiveFile(const std::string& from, const std::string& to, std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_HIVE_COPY_H_
