#ifndef VANTORIX_TESTING_SYSLOG_RECEIVER_H_
#define VANTORIX_TESTING_SYSLOG_RECEIVER_H_

#include <string>
#include <vector>

namespace vx {

// A unix datagram socket standing in for the system log: bound at `path` for
// the life of the object; Take() returns the datagrams that arrived since the
// last call, oldest first.
class SyslogReceiver {
 public:
  explicit SyslogReceiver(std::string path);
  ~SyslogReceiver();
  SyslogReceiver(const SyslogReceiver&) = delete;
  SyslogReceiver& operator=(const SyslogReceiver&) = delete;

  const std::string& path() const { return path_; }
  std::vector<std::string> Take();

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_SYSLOG_RECEIVER_H_
