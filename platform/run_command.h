#ifndef VANTORIX_PLATFORM_RUN_COMMAND_H_
#define VANTORIX_PLATFORM_RUN_COMMAND_H_

#include <string>
#include <vector>

namespace vx {

// Runs a program with the given arguments (no shell), waits for it and returns
// its exit code; -1 when it could not be started or did not exit normally.
// argv[0] is looked up on PATH when it holds no "/".
int RunCommand(const std::vector<std::string>& argv);

// The same, with the program's standard output collected into `output` and,
// when `errors` is given, its standard error into `errors` (else it goes to the
// caller's); standard input is /dev/null.
int RunCommandForOutput(const std::vector<std::string>& argv, std::string* output,
                        std::string* errors = nullptr);

// The program to run for an external command: $VX_<NAME> (the name in capitals,
// "-" as "_") when set, so tests can put a fake in front of it, else `name`
// itself for a PATH lookup.
std::string ExternalCommand(const std::string& name);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_RUN_COMMAND_H_
