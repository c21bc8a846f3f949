#include "ctl/scramble_command.h"

#include <ostream>

#include "ctl/reg_commands.h"
#include "store/config_source.h"
#include "store/safe_store_read.h"
#include "store/scramble_settings.h"

namespace vx {

int ScrambleCommand(const std::string& home, HiveSet* hives, const std::string& text,
                    const std::string* key, const std::string* name, std::ostream& out,
                    std::ostream& err) {
  StoreSource source = ChooseStoreSource(home, hives);
  std::string stored = text;
  if (!source.ini_mode) {
    TBrellRegIniFile store(source, kRootKey);
    try {
      stored = ScrambleForStore(text, ReadScrambleKey(store));
    } catch (const ERegistryException& error) {
      err << "vxctl: " << error.what() << " in Config\n";
      return kExitUsage;
    }
  }
  // A text value ends at a NUL byte; a printed line also cannot carry CR or LF
  // through a shell. Written straight into the store, only NUL is in the way.
  std::string unusable = key == nullptr ? std::string("\0\r\n", 3) : std::string(1, '\0');
  if (stored.find_first_of(unusable) != std::string::npos) {
    err << "vxctl: the stored form of this password holds a byte that "
        << (key == nullptr ? "a printed line cannot carry; use --set KEY NAME"
                           : "a text value cannot keep; choose another password")
        << "\n";
    return kExitUsage;
  }
  if (key == nullptr) {
    out << stored << "\n";
    return kExitOk;
  }
  std::ostream null_stream(nullptr);
  return RegCommands(hives, null_stream, err).Set(*key, *name, stored, "REG_SZ");
}

}  // namespace vx
