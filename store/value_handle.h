#ifndef VANTORIX_STORE_VALUE_HANDLE_H_
#define VANTORIX_STORE_VALUE_HANDLE_H_

#include <cstdint>
#include <string_view>

#include "store/value_catalogue.h"

namespace vx {

// A row of the value catalogue with its kind in the type, so that a read gives
// the right C++ type and the row's default. Made only at compile time from the
// catalogue (`CatalogueValue`, `CatalogueList`): a name that is not there, or
// that is there with another kind, does not compile.
template <ValueKind kKind, bool kList>
struct ValueHandle {
  const ValueInfo* row;

  // The stored name; a list's stem.
  constexpr std::string_view name() const { return row->name; }
  constexpr bool operator==(const ValueHandle&) const = default;
};

using TextHandle = ValueHandle<ValueKind::kText, false>;
using NumberHandle = ValueHandle<ValueKind::kNumber, false>;
using FlagHandle = ValueHandle<ValueKind::kFlag, false>;
// A numbered list: the stored names are the stem and an index ("sFreq0").
using TextListHandle = ValueHandle<ValueKind::kText, true>;
using NumberListHandle = ValueHandle<ValueKind::kNumber, true>;
using FlagListHandle = ValueHandle<ValueKind::kFlag, true>;

namespace value_handle_internal {

// Not a constant expression when the catalogue has no such row: the throw
// makes the caller's constant evaluation fail at compile time.
consteval const ValueInfo* Row(ValueKey key, std::string_view name, ValueKind kind, bool list) {
  for (const ValueInfo& row : kValueCatalogue) {
    if (row.key == key && row.name == name && row.is_list() == list) {
      if (row.kind != kind) throw "the value catalogue gives this value another kind";
      return &row;
    }
  }
  throw "not in the value catalogue";
}

// The stored default as a number: optional sign, decimal digits.
constexpr int32_t ParseDefault(std::string_view text) {
  bool negative = !text.empty() && text[0] == '-';
  int64_t number = 0;
  for (char c : text.substr(negative ? 1 : 0)) number = number * 10 + (c - '0');
  return static_cast<int32_t>(negative ? -number : number);
}

}  // namespace value_handle_internal

template <ValueKind kKind, bool kList = false>
consteval ValueHandle<kKind, kList> CatalogueValue(ValueKey key, std::string_view name) {
  return {value_handle_internal::Row(key, name, kKind, kList)};
}

template <ValueKind kKind>
consteval ValueHandle<kKind, true> CatalogueList(ValueKey key, std::string_view stem) {
  return CatalogueValue<kKind, true>(key, stem);
}

// What the service takes when the value (or list entry) is missing.
template <bool kList>
constexpr std::string_view DefaultOf(ValueHandle<ValueKind::kText, kList> value) {
  return value.row->default_text;
}
template <bool kList>
constexpr int32_t DefaultOf(ValueHandle<ValueKind::kNumber, kList> value) {
  return value_handle_internal::ParseDefault(value.row->default_text);
}
template <bool kList>
constexpr bool DefaultOf(ValueHandle<ValueKind::kFlag, kList> value) {
  return value.row->default_text == "1";
}

}  // namespace vx

#endif  // VANTORIX_STORE_VALUE_HANDLE_H_
