#ifndef VANTORIX_LOGS_OPERATION_LOG_WRITER_H_
#define VANTORIX_LOGS_OPERATION_LOG_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/hive.h"
#include "store/store_source.h"

namespace vx {

// Operation codes of the file-operation log. Codes 0-9 are file operations,
// 10-19 FTP operations; 20 and above are always logged.
enum OperationCode : uint16_t {
  kOpFileCopy = 0,
  kOpFileRename = 1,
  kOpFileDelete = 2,
  kOpFolderCreate = 3,
  kOpFtpSend = 10,
  kOpFtpReceive = 11,
  kOpFtpDelete = 12,
  kOpFtpCreateDir = 13,
  kOpFtpSetDir = 14,
};

// Writes the file-operation log: one line per file copy, rename or deletion and
// per FTP transfer or command, for auditing. Which fields a line has, and their
// delimiter, are settings read from the store for every line.
class OperationLogWriter {
 public:
  OperationLogWriter(const StoreSource& source, Clock* clock, std::string home);

  // `hive` and `base_path` name the store the settings are read from; INI mode
  // and its path are the run's.
  void Write(uint16_t code, std::string_view job_name, std::string_view source, bool success,
             Hive hive, std::string_view base_path, std::string_view target);

 private:
  StoreSource source_;
  Clock* clock_;
  std::string home_;
};

}  // namespace vx

#endif  // VANTORIX_LOGS_OPERATION_LOG_WRITER_H_
