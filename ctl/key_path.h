#ifndef VANTORIX_CTL_KEY_PATH_H_
#define VANTORIX_CTL_KEY_PATH_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/hive.h"

namespace vx {

// A registry key as administrators name it on the vxctl command line and in .reg
// files: a hive prefix and the path below it.
struct KeyPath {
  Hive hive = Hive::kNone;
  // Backslash-separated, no leading or trailing backslash, no empty key names;
  // empty for the hive's root.
  std::string path;

  bool operator==(const KeyPath&) const = default;
};

// Splits "HKLM\Software\X", "HKEY_LOCAL_MACHINE\Software\X", "hkcu" and the like.
// The hive name is matched without regard to case; the path is kept as written,
// apart from one trailing backslash, which is dropped. Returns nullopt and sets
// *error (when not null) for an empty text, an unknown hive or an empty key name
// ("HKLM\a\\b").
std::optional<KeyPath> ParseKeyPath(std::string_view text, std::string* error);

// The long form regedit writes: "HKEY_LOCAL_MACHINE\Software\X".
std::string FormatKeyPath(const KeyPath& key);

}  // namespace vx

#endif  // VANTORIX_CTL_KEY_PATH_H_
