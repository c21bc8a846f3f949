#ifndef VANTORIX_PLATFORM_SECRET_FILE_H_
#define VANTORIX_PLATFORM_SECRET_FILE_H_

#include <string>

namespace vx {

// Writes `text` into a new file "<dir>/<stem>.XXXXXX" of mode 0600, so a secret
// reaches an outside command through a file rather than its command line.
// Returns the path, or "" on failure (nothing is left behind then).
std::string WriteSecretFile(const std::string& dir, const std::string& stem,
                            const std::string& text);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SECRET_FILE_H_
