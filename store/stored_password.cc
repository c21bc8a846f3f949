/*
 * Reads a password value and unscrambles it; an empty value returns before the key is read.
 */
#include "store/stored_password.h"

#include "store/password_scramble.h"
#include "store/scramble_settings.h"
#include "store/value_read.h"

namespace vx {

std::string ReadStoredPassword(const StoreSource& source, TBrellRegIniFile& store,
                               const std::string& section, TextHandle value) {
  std::string stored = ReadValue(store, section, value);
  if (stored.empty()) return "";
  // The key settings lie under kRootKey, while the caller's store may be rooted elsewhere.
  TBrellRegIniFile root(source, kRootKey);
  return UnscrambleStoredPassword(stored, source.ini_mode, ReadScrambleKey(root));
}

}  // namespace vx
