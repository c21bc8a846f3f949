#ifndef VANTORIX_PLATFORM_RUN_COMMAND_H_
#define VANTORIX_PLATFORM_RUN_COMMAND_H_

#include <string>
#include <vector>

namespace vx {

// Runs a program with the given arguments (no shell), waits for it and returns
// its exit code; -1 when it could not be started or did not exit normally.
// argv[0] is looked up on PATH when it holds no "/".
int RunCommand(const std::vector<std::string>& argv);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_RUN_COMMAND_H_
