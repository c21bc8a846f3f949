#ifndef VANTORIX_PLATFORM_KEY_LEVELS_H_
#define VANTORIX_PLATFORM_KEY_LEVELS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Splits a key path into its levels, dropping empty ones ("a\\b\" is a, b).
std::vector<std::string> SplitKeyLevels(std::string_view path);

// The first `count` levels joined with "\".
std::string JoinKeyLevels(const std::vector<std::string>& levels, size_t count);

// The path without empty levels; most paths have none and come back as they
// stand, without a copy into `storage`.
std::string_view TidyKeyPath(std::string_view path, std::string* storage);

// The order in which the registry enumerates key and value names: by their
// upper-case (ASCII) folding, then byte by byte.
bool RegistryNameLess(std::string_view a, std::string_view b);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_KEY_LEVELS_H_
