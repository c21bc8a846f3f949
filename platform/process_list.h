#ifndef VANTORIX_PLATFORM_PROCESS_LIST_H_
#define VANTORIX_PLATFORM_PROCESS_LIST_H_

#include <string>
#include <vector>

namespace vx {

// One running process as /proc shows it.
struct ProcessEntry {
  int pid = 0;
  // The kernel's command name (at most 15 bytes).
  std::string name;
  // The file name of the executable (from /proc/PID/exe, else the first word of
  // the command line); empty when neither can be read (kernel threads).
  std::string executable;
};

// Every process of the system, taken fresh at each call.
std::vector<ProcessEntry> ListProcesses();

}  // namespace vx

#endif  // VANTORIX_PLATFORM_PROCESS_LIST_H_
