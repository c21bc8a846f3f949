#ifndef VANTORIX_LOGS_LOG_WRITER_H_
#define VANTORIX_LOGS_LOG_WRITER_H_

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "store/store_source.h"

namespace vx {

// Writes the job log and the debug log, one line per call. A message that
// contains "Debug" (that exact case, anywhere) is a debug line, any other a job
// line. The file is opened and closed for every line, and the settings other
// than those read at start (debug path, bSaveDebug, the system id) are read from
// the store for every line, so an administrator's change takes effect at once.
// A log that cannot be written is skipped; logging never fails its caller.
class LogWriter {
 public:
  LogWriter(const StoreSource& source, Clock* clock, std::string home);

  // The job-log path and bLogDebugInfo as read at service start.
  void SetStartSettings(std::string log_file, bool log_debug_info);
  bool log_debug_info() const { return log_debug_info_; }

  // The log writer: `job_name` may be empty.
  void Log(std::string_view message, std::string_view job_name);

  // The FTP component's own debug writer: debug log only, no " <svc>" mark, and
  // written whatever bLogDebugInfo says.
  void FtpDebug(std::string_view message, std::string_view job_name);

 private:
  StoreSource source_;
  Clock* clock_;
  std::string home_;
  std::string log_file_;
  bool log_debug_info_ = false;
};

}  // namespace vx

#endif  // VANTORIX_LOGS_LOG_WRITER_H_
