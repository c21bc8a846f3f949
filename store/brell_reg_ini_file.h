#ifndef VANTORIX_STORE_BRELL_REG_INI_FILE_H_
#define VANTORIX_STORE_BRELL_REG_INI_FILE_H_

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ini_file.h"
#include "store/registry.h"
#include "store/store_source.h"

namespace vx {

// Raised when a value that is read as text, number or flag is held with a
// registry type other than REG_SZ or REG_EXPAND_SZ.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The configuration store: named values in sections, kept in the registry or in
// an INI file with the same calls in both modes. Every value is text: strings as
// they are, integers in decimal, flags "1" or "0". Short-lived by design: every
// part of the service constructs one for a base path, reads or writes a few
// values and frees it; nothing is cached, so every read sees what any process
// wrote last.
//
// Registry mode: sections are key paths under the path rule of TRegistry,
// relative ones starting at the base path. INI mode: the section is the INI
// section name exactly as passed; when the INI file did not exist at
// construction, reads give their defaults and writes do nothing.
class TBrellRegIniFile : public TRegistry {
 public:
  // Registry mode opens the base path as the current key, creating it if missing.
  TBrellRegIniFile(const StoreSource& source, std::string_view base_path);

  // REQUIRES for the Read calls: a value of a non-text registry type throws
  // ERegistryException "Invalid data type for '<name>'".
  std::string ReadText(std::string_view section, std::string_view name,
                       std::string_view default_value);
  int32_t ReadNumber(std::string_view section, std::string_view name, int32_t default_value);
  bool ReadFlag(std::string_view section, std::string_view name, bool default_value);

  // Failures to write are not reported, as in the registry's own contract.
  void WriteText(std::string_view section, std::string_view name, std::string_view value);
  void WriteNumber(std::string_view section, std::string_view name, int32_t value);
  void WriteFlag(std::string_view section, std::string_view name, bool value);

  // Writes the value only into a section that exists, checked in one step with
  // the write: a section that another process erased, even just before the
  // call, is not created again. False when the section is missing or the
  // write failed. For what the service records about a job that may have
  // been removed or renamed while it ran.
  bool UpdateText(std::string_view section, std::string_view name, std::string_view value);

  // Removes the section with everything below it; a missing one is no error.
  void EraseKey(std::string_view section);

  bool ini_mode() const { return ini_file_ != nullptr; }
  bool ini_present() const { return ini_present_; }

 private:
  // WriteText and UpdateText: with `create_section` false a missing section
  // is left missing and the call is false.
  bool Write(std::string_view section, std::string_view name, std::string_view value,
             bool create_section);
  // The stored text, or nullopt when the key or value is missing.
  std::optional<std::string> ReadStored(std::string_view section, std::string_view name);

  // Where a section joined to the base path is spelled out for a read, kept
  // so that the reads of one store share one allocation.
  std::string read_path_;
  std::unique_ptr<IniFile> ini_file_;
  bool ini_present_ = false;
};

}  // namespace vx

#endif  // VANTORIX_STORE_BRELL_REG_INI_FILE_H_
