#ifndef VANTORIX_PLATFORM_STATUS_H_
#define VANTORIX_PLATFORM_STATUS_H_

#include <string>
#include <utility>

namespace vx {

// How a request to the operating system ended: success, or a failure whose text was made where
// the failure was seen, with its context (the command, the file, the call), so that callers pass
// it on without adding to it. `code` keeps the number behind the failure for the lines that show
// it: a helper program's exit code or an errno value; -1 when there is none.
class [[nodiscard]] Status {
 public:
  // Success.
  Status() = default;
  static Status Failure(std::string message, int code = -1) {
    return Status(std::move(message), code);
  }

  bool ok() const { return !failed_; }
  // Empty on success.
  const std::string& message() const { return message_; }
  // 0 on success.
  int code() const { return code_; }

 private:
  Status(std::string message, int code)
      : failed_(true), code_(code), message_(std::move(message)) {}

  bool failed_ = false;
  int code_ = 0;
  std::string message_;
};

// A failed system call: "<context>: <the system's text for errno>", with the errno value as code.
Status PosixError(const std::string& context, int error_number);

// A helper program's end: success for exit code 0, else "<program> ended with exit code N" with
// N as code.
Status ExitStatus(const std::string& program, int exit_code);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_STATUS_H_
