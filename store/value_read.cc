/*
 * Turns a handle and a section into one call on the store. The handle's type picks the overload,
 * and with it the text, number or flag call; the stored name comes from the handle's row. List
 * overloads first join stem and index with EntryName. The Or forms pass the caller's fallback
 * where the others pass the row's default, and the Safe forms go through the helpers of
 * safe_store_read.h. The row's key is not compared with the section, so the caller must pass the
 * matching one.
 */
#include "store/value_read.h"

#include "store/safe_store_read.h"

namespace vx {

std::string ReadValue(TBrellRegIniFile& store, std::string_view section, TextHandle value) {
  return store.ReadText(section, value.row->name, DefaultOf(value));
}

int32_t ReadValue(TBrellRegIniFile& store, std::string_view section, NumberHandle value) {
  return store.ReadNumber(section, value.row->name, DefaultOf(value));
}

bool ReadValue(TBrellRegIniFile& store, std::string_view section, FlagHandle value) {
  return store.ReadFlag(section, value.row->name, DefaultOf(value));
}

// The index is not checked against the list's bounds: 12 on sFreq reads "sFreq12", and an index
// outside the catalogue's range still forms a name that is looked up.
std::string ReadValue(TBrellRegIniFile& store, std::string_view section, TextListHandle list,
                      int index) {
  return store.ReadText(section, EntryName(list, index), DefaultOf(list));
}

int32_t ReadValue(TBrellRegIniFile& store, std::string_view section, NumberListHandle list,
                  int index) {
  return store.ReadNumber(section, EntryName(list, index), DefaultOf(list));
}

bool ReadValue(TBrellRegIniFile& store, std::string_view section, FlagListHandle list, int index) {
  return store.ReadFlag(section, EntryName(list, index), DefaultOf(list));
}

std::string ReadValueOr(TBrellRegIniFile& store, std::string_view section, TextHandle value,
                        std::string_view fallback) {
  return store.ReadText(section, value.name(), fallback);
}

std::string ReadValueOr(TBrellRegIniFile& store, std::string_view section, TextListHandle list,
                        int index, std::string_view fallback) {
  return store.ReadText(section, EntryName(list, index), fallback);
}

int32_t ReadValueOr(TBrellRegIniFile& store, std::string_view section, NumberListHandle list,
                    int index, int32_t fallback) {
  return store.ReadNumber(section, EntryName(list, index), fallback);
}

std::string SafeReadValue(TBrellRegIniFile& store, std::string_view section, TextHandle value) {
  return SafeReadText(store, section, value.row->name, DefaultOf(value));
}

int32_t SafeReadValue(TBrellRegIniFile& store, std::string_view section, NumberHandle value) {
  return SafeReadNumber(store, section, value.row->name, DefaultOf(value));
}

bool SafeReadValue(TBrellRegIniFile& store, std::string_view section, FlagHandle value) {
  return SafeReadFlag(store, section, value.row->name, DefaultOf(value));
}

void WriteValue(TBrellRegIniFile& store, std::string_view section, TextHandle value,
                std::string_view text) {
  store.WriteText(section, value.name(), text);
}

// The number goes to the store as given. The row's range is applied by CheckValueText, so a caller
// with unchecked input runs that first.
void WriteValue(TBrellRegIniFile& store, std::string_view section, NumberHandle value,
                int32_t number) {
  store.WriteNumber(section, value.name(), number);
}

void WriteValue(TBrellRegIniFile& store, std::string_view section, FlagHandle value, bool flag) {
  store.WriteFlag(section, value.name(), flag);
}

}  // namespace vx
