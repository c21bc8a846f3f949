#ifndef VANTORIX_FOLLOWUP_VARIABLE_SLOT_H_
#define VANTORIX_FOLLOWUP_VARIABLE_SLOT_H_

#include <optional>
#include <string>

#include "store/brell_reg_ini_file.h"

namespace vx {

// The slot of the variable `name` in the Variables section of `root`: the list
// of VarName0, VarName1, ... ends at the first empty name or after 256 slots.
// Nothing when the name is not in the list.
std::optional<int> FindVariable(TBrellRegIniFile& root, const std::string& name);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_VARIABLE_SLOT_H_
