#ifndef VANTORIX_STORE_VALUE_READ_H_
#define VANTORIX_STORE_VALUE_READ_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "store/brell_reg_ini_file.h"
#include "store/value_handle.h"
#include "store/values.h"

namespace vx {

// Reads of catalogue values by their handles (store/values.h): the name, the
// kind and the default come from the catalogue row. A value stored with a
// non-text registry type raises ERegistryException as the store's own reads do.
std::string ReadValue(TBrellRegIniFile& store, std::string_view section, TextHandle value);
int32_t ReadValue(TBrellRegIniFile& store, std::string_view section, NumberHandle value);
bool ReadValue(TBrellRegIniFile& store, std::string_view section, FlagHandle value);

// Entry `index` of a numbered list.
std::string ReadValue(TBrellRegIniFile& store, std::string_view section, TextListHandle list,
                      int index);
int32_t ReadValue(TBrellRegIniFile& store, std::string_view section, NumberListHandle list,
                  int index);
bool ReadValue(TBrellRegIniFile& store, std::string_view section, FlagListHandle list, int index);

// A value whose default depends on what it is read for (its catalogue
// meaning says so): the name is the row's, the default the caller's.
std::string ReadValueOr(TBrellRegIniFile& store, std::string_view section, TextHandle value,
                        std::string_view fallback);
std::string ReadValueOr(TBrellRegIniFile& store, std::string_view section, TextListHandle list,
                        int index, std::string_view fallback);
int32_t ReadValueOr(TBrellRegIniFile& store, std::string_view section, NumberListHandle list,
                    int index, int32_t fallback);

// For code that must not fail (the log writers): a value of a non-text
// registry type counts as missing and gives the default.
std::string SafeReadValue(TBrellRegIniFile& store, std::string_view section, TextHandle value);
int32_t SafeReadValue(TBrellRegIniFile& store, std::string_view section, NumberHandle value);
bool SafeReadValue(TBrellRegIniFile& store, std::string_view section, FlagHandle value);

// Writes of catalogue values by their handles, of the handle's kind.
void WriteValue(TBrellRegIniFile& store, std::string_view section, TextHandle value,
                std::string_view text);
void WriteValue(TBrellRegIniFile& store, std::string_view section, NumberHandle value,
                int32_t number);
void WriteValue(TBrellRegIniFile& store, std::string_view section, FlagHandle value, bool flag);

// The stored name of a list's entry: the stem and the index in decimal.
template <ValueKind kKind>
std::string EntryName(ValueHandle<kKind, true> list, int index) {
  return std::string(list.row->name) + std::to_string(index);
}

}  // namespace vx

#endif  // VANTORIX_STORE_VALUE_READ_H_
