#ifndef VANTORIX_PLATFORM_CORE_DUMP_GUARD_H_
#define VANTORIX_PLATFORM_CORE_DUMP_GUARD_H_

namespace vx {

// Marks the running process as not dumpable (PR_SET_DUMPABLE 0): no core file
// is written for it, and other processes of its user can no longer attach to
// it or read its memory, environment or open files through /proc. Called first
// thing by the programs that hold passwords: vxsvc and `vxctl serve`. Programs
// it starts are dumpable again after their exec. False when the kernel refuses.
bool KeepOutOfCoreDumps();

}  // namespace vx

#endif  // VANTORIX_PLATFORM_CORE_DUMP_GUARD_H_
