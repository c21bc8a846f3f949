#include "store/stored_password.h"

#include "store/password_scramble.h"
#include "store/scramble_settings.h"

namespace vx {

std::string ReadStoredPassword(const StoreSource& source, TBrellRegIniFile& store,
                               const std::string& section, const std::string& name) {
  std::string stored = store.ReadText(section, name, "");
  if (stored.empty()) return "";
  TBrellRegIniFile root(source, kRootKey);
  return UnscrambleStoredPassword(stored, source.ini_mode, ReadScrambleKey(root));
}

}  // namespace vx
