#ifndef VANTORIX_PLATFORM_MIME_TYPES_H_
#define VANTORIX_PLATFORM_MIME_TYPES_H_

#include <string>

namespace vx {

// The system's file type registry (/etc/mime.types).
inline constexpr char kMimeTypesFile[] = "/etc/mime.types";

// The content type that the registry file gives for the extension of
// `file_name` (case-insensitive, without the dot); "application/octet-stream"
// when the name has no extension, the registry none, or the file is missing.
std::string ContentTypeOfFile(const std::string& file_name,
                              const std::string& registry = kMimeTypesFile);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_MIME_TYPES_H_
