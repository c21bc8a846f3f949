#ifndef VANTORIX_STORE_SAFE_STORE_READ_H_
#define VANTORIX_STORE_SAFE_STORE_READ_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "store/brell_reg_ini_file.h"

namespace vx {

// Reads for code that must not fail, such as the log writers: a value stored
// with a non-text registry type counts as missing and yields the default
// instead of raising ERegistryException.
std::string SafeReadText(TBrellRegIniFile& store, std::string_view section, std::string_view name,
                         std::string_view default_value);
int32_t SafeReadNumber(TBrellRegIniFile& store, std::string_view section, std::string_view name,
                       int32_t default_value);
bool SafeReadFlag(TBrellRegIniFile& store, std::string_view section, std::string_view name,
                  bool default_value);

}  // namespace vx

#endif  // VANTORIX_STORE_SAFE_STORE_READ_H_
