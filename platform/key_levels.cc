/*
 * Takes backslash-separated key paths apart, joins them again and orders names. TidyKeyPath goes
 * through the split and the join only when its scan has found an empty level.
 */
#include "platform/key_levels.h"

#include "platform/ascii.h"

namespace vx {

std::vector<std::string> SplitKeyLevels(std::string_view path) {
  std::vector<std::string> levels;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) levels.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

// `count` must not exceed the number of levels; 0 gives an empty path.
std::string JoinKeyLevels(const std::vector<std::string>& levels, size_t count) {
  std::string path;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) path += '\\';
    path += levels[i];
  }
  return path;
}

std::string_view TidyKeyPath(std::string_view path, std::string* storage) {
  // Asked for every read: one look at each character, no search per level.
  bool tidy = path.empty() || (path.front() != '\\' && path.back() != '\\');
  for (size_t i = 1; tidy && i < path.size(); ++i) tidy = path[i] != '\\' || path[i - 1] != '\\';
  if (tidy) return path;
  // From here the result is a view into `storage`, which must outlive it; a tidy path stays a view
  // of the caller's text.
  std::vector<std::string> levels = SplitKeyLevels(path);
  *storage = JoinKeyLevels(levels, levels.size());
  return *storage;
}

bool RegistryNameLess(std::string_view a, std::string_view b) {
  std::string upper_a = ToUpperAscii(a);
  std::string upper_b = ToUpperAscii(b);
  // The second comparison keeps names that differ only in case apart: "Ab" comes before "ab".
  return upper_a != upper_b ? upper_a < upper_b : a < b;
}

}  // namespace vx
