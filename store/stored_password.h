#ifndef VANTORIX_STORE_STORED_PASSWORD_H_
#define VANTORIX_STORE_STORED_PASSWORD_H_

#include <string>

#include "store/brell_reg_ini_file.h"
#include "store/store_source.h"
#include "store/value_handle.h"

namespace vx {

// The plain text of a password value of a job or setting: unscrambled with the
// run's scrambling key in registry mode, as it is in INI mode. Empty when the
// value is missing.
std::string ReadStoredPassword(const StoreSource& source, TBrellRegIniFile& store,
                               const std::string& section, TextHandle value);

}  // namespace vx

#endif  // VANTORIX_STORE_STORED_PASSWORD_H_
