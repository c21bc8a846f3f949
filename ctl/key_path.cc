/*
 * Converts between the text form of a registry key and a KeyPath. Parsing cuts the text at the
 * first backslash, looks up the hive and then checks the path, while formatting puts the long hive
 * name back in front.
 */
#include "ctl/key_path.h"

namespace vx {

std::optional<KeyPath> ParseKeyPath(std::string_view text, std::string* error) {
  auto fail = [&](std::string message) -> std::optional<KeyPath> {
    if (error != nullptr) *error = std::move(message);
    return std::nullopt;
  };
  if (text.empty()) return fail("empty key path");

  const size_t separator = text.find('\\');
  // Without a backslash `separator` is npos, and substr takes the whole text as the hive name.
  const std::string_view hive_name = text.substr(0, separator);
  const std::optional<Hive> hive = HiveFromName(hive_name);
  if (!hive) return fail("unknown hive '" + std::string(hive_name) + "'");

  KeyPath key{*hive, {}};
  if (separator == std::string_view::npos) return key;
  std::string_view path = text.substr(separator + 1);
  // "HKLM\" names the root, like "HKLM"; "HKLM\\" does not.
  if (path.empty()) return key;
  // Just one backslash is dropped: "a\" becomes "a", but a path that was only "\" becomes empty
  // and is refused below.
  if (path.back() == '\\') path.remove_suffix(1);
  if (path.empty() || path.front() == '\\' || path.back() == '\\' ||
      path.find("\\\\") != std::string_view::npos) {
    return fail("empty key name in '" + std::string(text) + "'");
  }
  key.path = std::string(path);
  return key;
}

std::string FormatKeyPath(const KeyPath& key) {
  std::string text(HiveLongName(key.hive));
  if (!key.path.empty()) {
    text += '\\';
    text += key.path;
  }
  return text;
}

}  // namespace vx
