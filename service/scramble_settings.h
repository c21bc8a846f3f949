#ifndef VANTORIX_SERVICE_SCRAMBLE_SETTINGS_H_
#define VANTORIX_SERVICE_SCRAMBLE_SETTINGS_H_

#include "jobs/files/password_scramble.h"
#include "service/brell_reg_ini_file.h"

namespace vx {

// The password scrambling key shared with whoever writes passwords into the
// store: iScrambleInitial, iScrambleMultiplier and iScrambleAddend in Config
// (each 0..65535), defaulting to the values of ScrambleKey.
ScrambleKey ReadScrambleKey(TBrellRegIniFile& store);

}  // namespace vx

#endif  // VANTORIX_SERVICE_SCRAMBLE_SETTINGS_H_
