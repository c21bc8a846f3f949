#ifndef VANTORIX_PLATFORM_SECRET_INPUT_H_
#define VANTORIX_PLATFORM_SECRET_INPUT_H_

#include <optional>
#include <string>

namespace vx {

// One line of standard input without its line end, for a password: while it
// is read from a terminal, the terminal does not echo it. nullopt at the end
// of the input before any line.
std::optional<std::string> ReadSecretLine();

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SECRET_INPUT_H_
