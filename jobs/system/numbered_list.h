#ifndef VANTORIX_JOBS_SYSTEM_NUMBERED_LIST_H_
#define VANTORIX_JOBS_SYSTEM_NUMBERED_LIST_H_

#include <string>
#include <vector>

#include "store/brell_reg_ini_file.h"

namespace vx {

// The entries name0, name1, ... of a job's list of addresses or files, each
// cut to its first 255 characters; the list ends at the first empty entry and
// holds at most 256.
std::vector<std::string> ReadNumberedList(TBrellRegIniFile& store, const std::string& section,
                                          const std::string& name);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_NUMBERED_LIST_H_
