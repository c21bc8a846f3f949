#ifndef VANTORIX_PLATFORM_REG_VALUE_H_
#define VANTORIX_PLATFORM_REG_VALUE_H_

#include <cstdint>
#include <string>

namespace vx {

// Registry value types with their Windows numbers, so that .reg files and the
// "Invalid data type" rule mean the same here as there.
enum RegType : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegDwordBigEndian = 5,
  kRegLink = 6,
  kRegMultiSz = 7,
  kRegQword = 11,
};

// One named value as a hive stores it. `data` holds the raw bytes: REG_SZ and
// REG_EXPAND_SZ are UTF-8 text followed by one NUL byte, REG_MULTI_SZ is each
// string NUL-terminated followed by one more NUL, REG_DWORD is 4 bytes
// little-endian, REG_QWORD 8 bytes little-endian, anything else is opaque bytes.
// The empty name is the key's default value ("@" in .reg files).
struct RegValue {
  std::string name;
  uint32_t type = kRegSz;
  std::string data;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_REG_VALUE_H_
