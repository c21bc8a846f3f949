/*
 * Builds the two common kinds of failure, keeping the number both in the text and, unformatted, as
 * the code.
 */
#include "platform/status.h"

#include <cstring>

namespace vx {

Status PosixError(const std::string& context, int error_number) {
  return Status::Failure(context + ": " + std::strerror(error_number), error_number);
}

Status ExitStatus(const std::string& program, int exit_code) {
  if (exit_code == 0) return Status();
  return Status::Failure(program + " ended with exit code " + std::to_string(exit_code), exit_code);
}

}  // namespace vx
