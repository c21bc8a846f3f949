#include "followup/termination_tests.h"

#include <array>
#include <optional>
#include <string_view>

#include "platform/file_info.h"
#include "platform/hive.h"
#include "platform/ini_file.h"
#include "platform/reg_value.h"
#include "store/brell_reg_ini_file.h"
#include "store/registry.h"
#include "store/value_read.h"

namespace vx {
namespace {

// What a missing INI key or registry value reads as.
constexpr std::string_view kMissingMarker = "VXTR ERROR!";

struct TestOutcome {
  bool in_force = false;
  bool met = false;
};

// The exit code is unsigned and the value signed: compared as whole numbers, a
// negative value lies below every exit code.
bool ExitCodeMet(uint32_t exit_code, int32_t comparison, int32_t value) {
  const int64_t code = exit_code;
  const int64_t limit = value;
  switch (comparison) {
    case 0:
      return code == limit;
    case 1:
      return code != limit;
    case 2:
      return code > limit;
    case 3:
      return code < limit;
    case 4:
      return code >= limit;
    case 5:
      return code <= limit;
    default:
      return false;
  }
}

// Equality form: met when the value was found and equals the expected text.
// Difference form: met when it is missing or differs.
bool TextMet(const std::string& read, const std::string& expected, bool equal) {
  const bool matches = read != kMissingMarker && read == expected;
  return equal ? matches : !matches;
}

// A directory is not a file here, as for the file tests of the prestart step.
bool FileExists(const std::string& path) {
  std::optional<FileInfo> info = StatFile(path);
  return info && info->kind != FileKind::kDirectory;
}

// Gives the registry test the store's path rule and direct access to the typed
// value, so a value of another type reads as missing instead of raising.
class RegistryProbe : public TRegistry {
 public:
  using TRegistry::TRegistry;

  // The text of `name` in `subkey` (relative to the open key), or the marker
  // when the value is missing or not text.
  std::string ReadTextOrMarker(const std::string& subkey, const std::string& name) {
    HiveDatabase* database = Database();
    if (database == nullptr) return std::string(kMissingMarker);
    std::string storage;
    const RegValue* value = database->FindValue(ResolvePath(subkey, &storage), name);
    if (value == nullptr || (value->type != kRegSz && value->type != kRegExpandSz)) {
      return std::string(kMissingMarker);
    }
    return value->data.substr(0, value->data.find('\0'));
  }
};

// The root that iRegKeySection names; nullopt for a root this system never
// has (HKEY_DYN_DATA), whose key therefore cannot be opened.
std::optional<Hive> RegistryRoot(const StoreSource& source, int32_t section) {
  static constexpr std::array<std::string_view, 6> kRoots = {
      "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
      "HKEY_USERS",        "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
  };
  if (section < 0 || section >= static_cast<int32_t>(kRoots.size())) return source.hive;
  return HiveFromName(kRoots[section]);
}

}  // namespace

TerminationResult RunTerminationTests(ServiceContext& context, const std::string& job_name,
                                      uint32_t exit_code) {
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  const std::string& job = job_name;
  TerminationResult result;
  std::array<TestOutcome, 4> tests;

  if (ReadValue(store, job, values::kUseErrLevel)) {
    tests[0].in_force = true;
    tests[0].met = ExitCodeMet(exit_code, ReadValue(store, job, values::kErrLevEqual),
                               ReadValue(store, job, values::kErrLevValue));
    result.message = "errorlevel test: " + std::to_string(exit_code);
  }

  if (ReadValue(store, job, values::kUseFileExist)) {
    const bool want_exist = ReadValue(store, job, values::kFileExExist);
    const std::string file = ReadValue(store, job, values::kFileExFileName);
    tests[1].in_force = true;
    tests[1].met = FileExists(file) == want_exist;
    result.message = "file test: " + file + (want_exist ? " found" : " not found");
  }

  if (ReadValue(store, job, values::kUseIniKey)) {
    const std::string key = ReadValue(store, job, values::kKeyName);
    const std::string expected = ReadValue(store, job, values::kKeyValue);
    const IniFile ini(ReadValue(store, job, values::kIniFileName));
    const std::string read =
        ini.ReadString(ReadValue(store, job, values::kSectionName), key, kMissingMarker);
    tests[2].in_force = true;
    tests[2].met = TextMet(read, expected, ReadValue(store, job, values::kIniFileEqual));
    result.message = "ini key test: " + key + " for: " + expected;
  }

  if (ReadValue(store, job, values::kUseRegKey)) {
    const std::optional<Hive> root =
        RegistryRoot(context.source, ReadValue(store, job, values::kRegKeySection));
    RegistryProbe registry(context.source.hives);
    if (root) registry.SetRoot(*root);
    if (root && registry.OpenPath(ReadValue(store, job, values::kRegKeyPath), false)) {
      const std::string name = ReadValue(store, job, values::kRegKeyValue);
      const std::string expected = ReadValue(store, job, values::kRegKeyString);
      const int32_t type = ReadValue(store, job, values::kRegKeyType);
      tests[3].in_force = true;
      if (type >= 0 && type <= 2) {
        const std::string read =
            registry.ReadTextOrMarker(ReadValue(store, job, values::kRegKeyName), name);
        tests[3].met = TextMet(read, expected, ReadValue(store, job, values::kRegKeyEqual));
      }
      result.message = "ini key test: " + name + " for: " + expected;
    }
  }

  bool met_any = false;
  bool met_all = true;
  for (const TestOutcome& test : tests) {
    if (!test.in_force) continue;
    met_any = met_any || test.met;
    met_all = met_all && test.met;
  }
  const bool success_when_met = ReadValue(store, job, values::kErrLevSuccess);
  switch (ReadValue(store, job, values::kWhichCriteria)) {
    case 0:
      result.success = met_any ? success_when_met : !success_when_met;
      break;
    case 1:
      result.success = met_all ? success_when_met : !success_when_met;
      break;
    default:
      result.success = false;
      break;
  }
  return result;
}

}  // namespace vx
