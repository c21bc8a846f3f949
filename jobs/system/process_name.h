#ifndef VANTORIX_JOBS_SYSTEM_PROCESS_NAME_H_
#define VANTORIX_JOBS_SYSTEM_PROCESS_NAME_H_

#include <string_view>

#include "platform/process_list.h"

namespace vx {

// Whether a process goes by `name`, letter case ignored: its command name, or
// its executable's file name (the kernel cuts command names to 15 bytes, so a
// longer name is found through the executable). Linux names carry no extension
// to strip. An empty name matches nothing.
bool ProcessHasName(const ProcessEntry& process, std::string_view name);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_PROCESS_NAME_H_
