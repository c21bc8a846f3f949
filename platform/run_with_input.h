#ifndef VANTORIX_PLATFORM_RUN_WITH_INPUT_H_
#define VANTORIX_PLATFORM_RUN_WITH_INPUT_H_

#include <string>
#include <vector>

namespace vx {

struct InputRunResult {
  bool started = false;
  // When not started: the errno value of the start (ENOENT: no such program).
  int error_code = 0;
  // When started: the exit status, or -1 when a signal ended it.
  int exit_code = -1;
};

// Runs a program (no shell; argv[0] looked up on PATH when it holds no "/"),
// writes `input` to its standard input, closes it and waits for the exit. A
// program that stops reading early does not harm the caller (no SIGPIPE).
InputRunResult RunWithInput(const std::vector<std::string>& argv, const std::string& input);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_RUN_WITH_INPUT_H_
