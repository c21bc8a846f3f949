/*
 * Writes dated lines and raw command output to one descriptor, either an owned log file or the
 * borrowed standard error. Line and Output both go through Write, and share line_open_ to know
 * whether the last output stopped in mid-line.
 */
#include "vxwnt/run_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace vxwnt {
namespace {

// "yyyy-mm-dd hh:mm:ss am", as the service dates its own log lines.
std::string Now() {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %I:%M:%S ", &local);
  return std::string(text) + (local.tm_hour < 12 ? "am" : "pm");
}

}  // namespace

RunLog RunLog::ToFile(const std::string& path, const std::string& job, bool debug) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) return RunLog(fd, true, job, debug);
  // Saved at once, because later calls may overwrite errno.
  int error = errno;
  RunLog log(STDERR_FILENO, false, job, debug);
  log.Line("cannot open the log file " + path + ": " + std::strerror(error));
  return log;
}

RunLog RunLog::ToStandardError(const std::string& job, bool debug) {
  return RunLog(STDERR_FILENO, false, job, debug);
}

RunLog::RunLog(int fd, bool owned, const std::string& job, bool debug)
    : fd_(fd), owned_(owned), job_(job), debug_(debug) {}

RunLog::RunLog(RunLog&& other) noexcept
    : fd_(other.fd_),
      owned_(other.owned_),
      job_(other.job_),
      debug_(other.debug_),
      line_open_(other.line_open_) {
  // Only the new object may close the descriptor.
  other.owned_ = false;
}

RunLog::~RunLog() {
  if (owned_) close(fd_);
}

void RunLog::Line(const std::string& text) {
  std::string line = (line_open_ ? "\n" : "") + Now() + " vxwnt (" + job_ + ") " + text + "\n";
  Write(line.data(), line.size());
  line_open_ = false;
}

void RunLog::Debug(const std::string& text) {
  if (debug_) Line("Debug:  " + text);
}

void RunLog::Output(const char* data, size_t size) {
  // Without this, data[size - 1] would read outside the buffer.
  if (size == 0) return;
  Write(data, size);
  line_open_ = data[size - 1] != '\n';
}

void RunLog::Write(const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    // Gives up silently, so a failed log write does not stop the caller.
    if (written <= 0) return;
    data += written;
    size -= static_cast<size_t>(written);
  }
}

}  // namespace vxwnt
