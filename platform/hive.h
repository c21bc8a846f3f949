#ifndef VANTORIX_PLATFORM_HIVE_H_
#define VANTORIX_PLATFORM_HIVE_H_

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The registry roots a store can select. kNone is the "unset" hive that a bad
// iRegistryTarget leaves behind: every access through it fails.
enum class Hive {
  kNone,
  kLocalMachine,
  kCurrentUser,
  kClassesRoot,
  kUsers,
  kCurrentConfig,
};

// "HKEY_LOCAL_MACHINE" and so on; empty for kNone. Also the hive's file stem in the home.
std::string_view HiveLongName(Hive hive);

// "HKLM" and so on; empty for kNone.
std::string_view HiveShortName(Hive hive);

// Accepts the long or the short name in any letter case; nullopt for anything else.
std::optional<Hive> HiveFromName(std::string_view name);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_HIVE_H_
