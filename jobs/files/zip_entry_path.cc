/*
 * Judges entry names and link targets by their text alone, without a look at the disk: both checks
 * first demand a plain relative text and then go through its names.
 */
#include "jobs/files/zip_entry_path.h"

namespace vx {
namespace {

// The names between the slashes of `text`, without empty ones and ".".
std::vector<std::string> Names(std::string_view text) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view name = text.substr(start, end - start);
    if (!name.empty() && name != ".") names.emplace_back(name);
    start = end + 1;
  }
  return names;
}

// A NUL would end the path early in a system call, so the name used would differ from the one
// checked.
bool PlainRelative(std::string_view text) {
  return !text.empty() && text.front() != '/' && text.find('\\') == std::string_view::npos &&
         text.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<EntryPath> SafeEntryPath(std::string_view name) {
  if (!PlainRelative(name)) return std::nullopt;
  EntryPath path{Names(name), name.back() == '/'};
  if (path.names.empty()) return std::nullopt;
  for (const std::string& part : path.names) {
    if (part == "..") return std::nullopt;
  }
  return path;
}

bool LinkStaysInside(const std::vector<std::string>& names, std::string_view target) {
  if (!PlainRelative(target)) return false;
  // The link's own name is no level to climb: "sub/ok-up" has depth 1, so "../good.txt" passes,
  // while for "link-out" at depth 0 "../outside" fails.
  size_t depth = names.empty() ? 0 : names.size() - 1;
  size_t climbed = 0;
  bool descending = false;
  for (const std::string& part : Names(target)) {
    if (part != "..") {
      descending = true;
    } else if (descending || ++climbed > depth) {
      return false;
    }
  }
  return true;
}

}  // namespace vx
