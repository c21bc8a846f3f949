#ifndef VANTORIX_TESTS_RUN_VXCTL_H_
#define VANTORIX_TESTS_RUN_VXCTL_H_

#include <string>
#include <vector>

#include "testing/child_process.h"

namespace vx {

// Runs the built vxctl on `home` to its end and gives its exit code; its
// standard output and error go to `out` and `err` when given.
inline int RunVxctl(const std::string& home, std::vector<std::string> args,
                    std::string* out = nullptr, std::string* err = nullptr) {
  args.insert(args.begin(), {VXCTL_PATH, "--home", home});
  return RunToEnd(args, out, err);
}

}  // namespace vx

#endif  // VANTORIX_TESTS_RUN_VXCTL_H_
