#ifndef VANTORIX_PLATFORM_RUN_COMMAND_H_
#define VANTORIX_PLATFORM_RUN_COMMAND_H_

#include <spawn.h>
#include <sys/types.h>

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

// Starts argv with `actions` (may be null) and an empty signal mask (the
// service keeps its stop signals blocked; a command must not inherit that);
// argv[0] is looked up on PATH when it holds no "/". The process id, or -1 with
// the error number in `error` when given.
pid_t StartCommand(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions,
                   int* error = nullptr);

// Waits for a started command: its exit code, or -1 when it did not exit
// normally.
int WaitForCommand(pid_t pid);

// The program to run for an external command: $VX_<NAME> (the name in capitals,
// "-" as "_") when set, so tests can put a fake in front of it, else `name`
// itself for a PATH lookup.
std::string ExternalCommand(const std::string& name);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_RUN_COMMAND_H_
