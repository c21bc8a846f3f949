#ifndef VANTORIX_STORE_SCRAMBLE_SETTINGS_H_
#define VANTORIX_STORE_SCRAMBLE_SETTINGS_H_

#include "store/brell_reg_ini_file.h"
#include "store/password_scramble.h"

namespace vx {

// The password scrambling key shared with whoever writes passwords into the
// store: iScrambleInitial, iScrambleMultiplier and iScrambleAddend in Config
// (each 0..65535), defaulting to the values of ScrambleKey.
ScrambleKey ReadScrambleKey(TBrellRegIniFile& store);

}  // namespace vx

#endif  // VANTORIX_STORE_SCRAMBLE_SETTINGS_H_
