#ifndef VANTORIX_STORE_STORABLE_H_
#define VANTORIX_STORE_STORABLE_H_

#include <string>
#include <string_view>

#include "platform/reg_value.h"

namespace vx {

// The one rule for every way into the configuration store: `vxctl reg set` and `reg import`,
// job list files and the service's own writes. What the store keeps must come back byte for
// byte through a .reg export and import (and, for jobs, through export-jobs and import), and
// stay within the registry's own limits, which also keep the store's size and speed bounded:
// a key row holds its whole folded path.
//
// Key and value names: valid UTF-8 without NUL, carriage return or line feed. Text values
// (REG_SZ, REG_EXPAND_SZ): no NUL before the one that ends them, since a read ends there. Their
// bytes are not held to UTF-8: a scrambled password's stored form may be any byte but NUL.
// Lengths count UTF-16 units, as the registry does.
inline constexpr size_t kMaxKeyNameChars = 255;
inline constexpr size_t kMaxKeyLevels = 512;
inline constexpr size_t kMaxValueNameChars = 16383;

// Why the key path (levels joined by backslashes; empty levels are ignored) cannot be stored,
// or empty when it can.
std::string KeyPathFault(std::string_view path);

// Why the value (its name and, for the text types, its data) cannot be stored, or empty.
std::string ValueFault(const RegValue& value);

}  // namespace vx

#endif  // VANTORIX_STORE_STORABLE_H_
