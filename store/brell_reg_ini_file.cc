/*
 * Reads and writes named text values in an INI file or a registry hive, chosen once in the
 * constructor; from then on a non-null ini_file_ means INI mode. Typed reads convert what
 * ReadStored finds, and typed writes become text that Write checks before either store is touched.
 */
#include "store/brell_reg_ini_file.h"

#include "store/number_text.h"
#include "store/storable.h"

namespace vx {

TBrellRegIniFile::TBrellRegIniFile(const StoreSource& source, std::string_view base_path)
    : TRegistry(source.hives) {
  if (source.ini_mode) {
    ini_file_ = std::make_unique<IniFile>(source.ini_path);
    // Looked up once: a file that appears later is still treated as absent by this object.
    ini_present_ = ini_file_->Exists();
    return;
  }
  SetRoot(source.hive);
  OpenPath(base_path, true);
}

std::optional<std::string> TBrellRegIniFile::ReadStored(std::string_view section,
                                                        std::string_view name) {
  if (ini_file_ != nullptr) {
    if (!ini_present_) return std::nullopt;
    return ini_file_->ReadString(section, name);
  }
  HiveDatabase* database = Database();
  if (database == nullptr) return std::nullopt;
  const RegValue* value = database->FindValue(ResolvePath(section, &read_path_), name);
  if (value == nullptr) return std::nullopt;
  // Tested before the type, so a value without data reads as empty text whatever its type, instead
  // of throwing.
  if (value->data.empty()) return std::string();
  if (value->type != kRegSz && value->type != kRegExpandSz) {
    throw ERegistryException("Invalid data type for '" + std::string(name) + "'");
  }
  // Cuts at the first NUL, which Write appends: "15" plus NUL reads as "15". Without a NUL, find
  // gives npos and substr keeps the whole data.
  return value->data.substr(0, value->data.find('\0'));
}

std::string TBrellRegIniFile::ReadText(std::string_view section, std::string_view name,
                                       std::string_view default_value) {
  std::optional<std::string> stored = ReadStored(section, name);
  return stored ? *stored : std::string(default_value);
}

int32_t TBrellRegIniFile::ReadNumber(std::string_view section, std::string_view name,
                                     int32_t default_value) {
  std::optional<std::string> stored = ReadStored(section, name);
  if (!stored) return default_value;
  // Text that does not parse counts like a missing value and gives the default.
  return ParseInt32(*stored).value_or(default_value);
}

bool TBrellRegIniFile::ReadFlag(std::string_view section, std::string_view name,
                                bool default_value) {
  // Any number but 0 is true, so a stored "2" reads as true. The default travels as 1 or 0 and
  // comes back unchanged when nothing usable is stored.
  return ReadNumber(section, name, default_value ? 1 : 0) != 0;
}

void TBrellRegIniFile::WriteText(std::string_view section, std::string_view name,
                                 std::string_view value) {
  Write(section, name, value, /*create_section=*/true);
}

bool TBrellRegIniFile::UpdateText(std::string_view section, std::string_view name,
                                  std::string_view value) {
  return Write(section, name, value, /*create_section=*/false);
}

bool TBrellRegIniFile::Write(std::string_view section, std::string_view name,
                             std::string_view value, bool create_section) {
  RegValue stored{std::string(name), kRegSz, std::string(value)};
  // The terminator belongs to the registry data. INI mode uses this record only for the check
  // below and writes the plain value.
  stored.data.push_back('\0');
  // What could not be exported and read back is not written, like any other failed write.
  if (!ValueFault(stored).empty()) return false;
  if (ini_file_ != nullptr) {
    if (!ini_present_ || !KeyPathFault(section).empty()) return false;
    return create_section ? ini_file_->WriteString(section, name, value)
                          : ini_file_->UpdateString(section, name, value);
  }
  HiveDatabase* database = Database();
  if (database == nullptr) return false;
  // Must outlive `path`, which may be a view into it.
  std::string storage;
  std::string_view path = ResolvePath(section, &storage);
  if (create_section) {
    // The path is checked only when the write would create the key; a key that already exists
    // stays writable whatever its name.
    if (!database->KeyExists(path) && !KeyPathFault(path).empty()) return false;
    return database->WriteValue(path, stored);
  }
  // Inside a pass this joins the pass's commit: a job's start or end values cost no commit of
  // their own.
  return database->UpdateValue(path, stored);
}

void TBrellRegIniFile::WriteNumber(std::string_view section, std::string_view name, int32_t value) {
  WriteText(section, name, std::to_string(value));
}

void TBrellRegIniFile::WriteFlag(std::string_view section, std::string_view name, bool value) {
  WriteText(section, name, value ? "1" : "0");
}

void TBrellRegIniFile::EraseKey(std::string_view section) {
  // Returns in INI mode even when the file is absent, so the registry is never touched.
  if (ini_file_ != nullptr) {
    if (ini_present_) ini_file_->EraseSection(section);
    return;
  }
  HiveDatabase* database = Database();
  if (database == nullptr) return;
  std::string storage;
  std::string_view path = ResolvePath(section, &storage);
  // A whole hive is never erased through a store.
  if (SplitKeyLevels(path).empty()) return;
  database->DeleteTree(path);
}

}  // namespace vx
