/*
 * Wraps the store's reads so that a wrong registry type yields the caller's default; only
 * ERegistryException is caught, and other exceptions still pass through.
 */
#include "store/safe_store_read.h"

namespace vx {

std::string SafeReadText(TBrellRegIniFile& store, std::string_view section, std::string_view name,
                         std::string_view default_value) {
  try {
    return store.ReadText(section, name, default_value);
  } catch (const ERegistryException&) {
    return std::string(default_value);
  }
}

int32_t SafeReadNumber(TBrellRegIniFile& store, std::string_view section, std::string_view name,
                       int32_t default_value) {
  try {
    return store.ReadNumber(section, name, default_value);
  } catch (const ERegistryException&) {
    return default_value;
  }
}

bool SafeReadFlag(TBrellRegIniFile& store, std::string_view section, std::string_view name,
                  bool default_value) {
  // The flag travels as a number: nonzero is true, and text that is no number gives the default.
  return SafeReadNumber(store, section, name, default_value ? 1 : 0) != 0;
}

}  // namespace vx
