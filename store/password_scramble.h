#ifndef VANTORIX_STORE_PASSWORD_SCRAMBLE_H_
#define VANTORIX_STORE_PASSWORD_SCRAMBLE_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// Passwords in the registry-mode store are kept scrambled so that they do not show in plain text
// to someone browsing the store; this is obfuscation, not encryption: anyone holding the key
// values reverses it. Every byte c of the stored form hides one byte of the password:
//   plain = c XOR (running key >> 8), then running key = (running key + c) * multiplier + addend,
// all modulo 65536, the running key starting at `initial`. The store's writers (the vxctl
// command, scripts, an editor) and the service must use the same three values, so they are
// settings rather than constants; the defaults below are what both sides use when nothing is
// configured.
struct ScrambleKey {
  uint16_t initial = 0x5A3C;
  uint16_t multiplier = 0xCE6D;
  uint16_t addend = 0x58BF;
};

// The plain password of a stored value. In INI mode passwords are stored as they are, so
// `stored` comes back unchanged. The result is as long as `stored`.
std::string UnscrambleStoredPassword(std::string_view stored, bool ini_mode,
                                     const ScrambleKey& key);

// The stored form of a password for the registry-mode store: the inverse of
// UnscrambleStoredPassword. Its bytes may be any value, NUL and bytes above 0x7F included.
std::string ScrambleForStore(std::string_view plain, const ScrambleKey& key);

}  // namespace vx

#endif  // VANTORIX_STORE_PASSWORD_SCRAMBLE_H_
