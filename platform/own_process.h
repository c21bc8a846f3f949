#ifndef VANTORIX_PLATFORM_OWN_PROCESS_H_
#define VANTORIX_PLATFORM_OWN_PROCESS_H_

namespace vx {

// The running program's process id and its process group (the id of the
// group's leader).
struct OwnProcess {
  int pid = 0;
  int group = 0;
};

OwnProcess CurrentProcess();

}  // namespace vx

#endif  // VANTORIX_PLATFORM_OWN_PROCESS_H_
