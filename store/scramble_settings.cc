#include "store/scramble_settings.h"

namespace vx {

ScrambleKey ReadScrambleKey(TBrellRegIniFile& store) {
  ScrambleKey key;
  auto read = [&](const char* name, uint16_t& value) {
    value = static_cast<uint16_t>(store.ReadNumber("Config", name, value));
  };
  read("iScrambleInitial", key.initial);
  read("iScrambleMultiplier", key.multiplier);
  read("iScrambleAddend", key.addend);
  return key;
}

}  // namespace vx
