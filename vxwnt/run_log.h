#ifndef VANTORIX_VXWNT_RUN_LOG_H_
#define VANTORIX_VXWNT_RUN_LOG_H_

#include <cstddef>
#include <string>

namespace vxwnt {

// Where the companion library writes about one call: the REXEC log file (the
// command's output and the library's own lines), or the service's standard
// error for SU, which has no log file of its own (the journal under systemd).
// Lines carry the date, the time and the job's name; "Debug" lines only when
// the service's debug flag is on. Never given a password.
class RunLog {
 public:
  // Appends to `path`, created with mode 0600; when it cannot be opened,
  // everything goes to standard error, led by a line that says so.
  static RunLog ToFile(const std::string& path, const std::string& job, bool debug);
  static RunLog ToStandardError(const std::string& job, bool debug);
  ~RunLog();
  RunLog(RunLog&& other) noexcept;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  RunLog& operator=(RunLog&&) = delete;

  void Line(const std::string& text);
  void Debug(const std::string& text);
  // The command's own output, as it came; a line of the library's after output
  // without a final line break starts on a line of its own.
  void Output(const char* data, size_t size);

 private:
  RunLog(int fd, bool owned, const std::string& job, bool debug);
  void Write(const char* data, size_t size);

  int fd_;
  bool owned_;
  std::string job_;
  bool debug_;
  bool line_open_ = false;
};

}  // namespace vxwnt

#endif  // VANTORIX_VXWNT_RUN_LOG_H_
