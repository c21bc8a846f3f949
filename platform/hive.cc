/*
 * Translates between Hive values and their registry root names by scanning one table, so both
 * directions share the same spellings.
 */
#include "platform/hive.h"

#include <array>

#include "platform/ascii.h"

namespace vx {
namespace {

struct HiveNames {
  Hive hive;
  std::string_view long_name;
  std::string_view short_name;
};

// kNone has no row, which is why both name functions give an empty view for it and HiveFromName
// never returns it. A new enumerator needs a row here and a larger array size.
constexpr std::array<HiveNames, 5> kHiveNames = {{
    {Hive::kLocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
    {Hive::kCurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {Hive::kClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {Hive::kUsers, "HKEY_USERS", "HKU"},
    {Hive::kCurrentConfig, "HKEY_CURRENT_CONFIG", "HKCC"},
}};

}  // namespace

std::string_view HiveLongName(Hive hive) {
  for (const auto& names : kHiveNames) {
    if (names.hive == hive) return names.long_name;
  }
  return {};
}

std::string_view HiveShortName(Hive hive) {
  for (const auto& names : kHiveNames) {
    if (names.hive == hive) return names.short_name;
  }
  return {};
}

std::optional<Hive> HiveFromName(std::string_view name) {
  for (const auto& names : kHiveNames) {
    if (EqualsIgnoreAsciiCase(name, names.long_name) ||
        EqualsIgnoreAsciiCase(name, names.short_name)) {
      return names.hive;
    }
  }
  return std::nullopt;
}

}  // namespace vx
