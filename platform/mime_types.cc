/*
 * Finds a content type by reading the registry from its start at each call and stopping at the
 * first line that lists the extension.
 */
#include "platform/mime_types.h"

#include <fstream>
#include <sstream>

#include "platform/ascii.h"

namespace vx {

std::string ContentTypeOfFile(const std::string& file_name, const std::string& registry) {
  const std::string kUnknown = "application/octet-stream";
  size_t slash = file_name.rfind('/');
  size_t dot = file_name.rfind('.');
  // A dot before the last slash belongs to a folder, so "/x.d/noext" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return kUnknown;
  std::string extension = file_name.substr(dot + 1);
  // If this fails to open, the loop ends at once.
  std::ifstream in(registry);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string type;
    std::string candidate;
    words >> type;
    while (words >> candidate) {
      if (EqualsIgnoreAsciiCase(candidate, extension)) return type;
    }
  }
  return kUnknown;
}

}  // namespace vx
