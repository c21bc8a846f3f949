#ifndef VANTORIX_INSTALLER_MESSAGE_TEXT_H_
#define VANTORIX_INSTALLER_MESSAGE_TEXT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vx {

using FormatArgument = std::variant<std::string_view, int64_t, uint64_t>;

// Formats a message text with the arguments the installer passes, in the
// manner of wsprintf: %s, %c, %d, %i, %u, %x, %X (each with an optional "l")
// and "%%". Texts come from the packed resources, so a placeholder without an
// argument, of the wrong kind or not understood stays as written rather than
// reading an argument that was never passed.
std::string FormatText(std::string_view text, std::span<const FormatArgument> arguments = {});

// The system's message text for an errno value, or "Unknown error. Code =
// 0x%lx" with the code when the system has no text for it.
std::string SystemErrorText(int code);

}  // namespace vx

#endif  // VANTORIX_INSTALLER_MESSAGE_TEXT_H_
