#ifndef VANTORIX_CTL_SCRAMBLE_COMMAND_H_
#define VANTORIX_CTL_SCRAMBLE_COMMAND_H_

#include <iosfwd>
#include <string>

#include "platform/hive_set.h"

namespace vx {

// "vxctl store scramble TEXT [--set KEY NAME]": the stored form of a password, made
// with the scramble settings of the store the service uses (plain text in INI
// mode), printed or written as a REG_SZ value. A stored form with a NUL byte
// is refused, as a text value ends there; printed, CR and LF are refused too.
// Returns a CtlExit code.
int ScrambleCommand(const std::string& home, HiveSet* hives, const std::string& text,
                    const std::string* key, const std::string* name, std::ostream& out,
                    std::ostream& err);

}  // namespace vx

#endif  // VANTORIX_CTL_SCRAMBLE_COMMAND_H_
