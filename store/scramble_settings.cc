/*
 * Builds the scrambling key from three Config values, keeping the low 16 bits of each, so 65537
 * would become 1.
 */
#include "store/scramble_settings.h"

#include "store/value_read.h"

namespace vx {

ScrambleKey ReadScrambleKey(TBrellRegIniFile& store) {
  auto read = [&](NumberHandle value) {
    return static_cast<uint16_t>(ReadValue(store, "Config", value));
  };
  return ScrambleKey{read(values::kScrambleInitial), read(values::kScrambleMultiplier),
                     read(values::kScrambleAddend)};
}

}  // namespace vx
