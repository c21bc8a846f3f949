#ifndef VANTORIX_JOBS_SYSTEM_NUMBERED_LIST_H_
#define VANTORIX_JOBS_SYSTEM_NUMBERED_LIST_H_

#include <string>
#include <vector>

#include "store/brell_reg_ini_file.h"
#include "store/value_handle.h"

namespace vx {

// The entries 0, 1, ... of a job's list of addresses or files, each
// cut to its first 255 characters; the list ends at the first empty entry and
// holds at most 256.
std::vector<std::string> ReadNumberedList(TBrellRegIniFile& store, const std::string& section,
                                          TextListHandle list);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_NUMBERED_LIST_H_
