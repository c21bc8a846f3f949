#ifndef VANTORIX_LOGS_OPERATION_LOG_WRITER_H_
#define VANTORIX_LOGS_OPERATION_LOG_WRITER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/append_file.h"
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
// delimiter, are settings read from the store once per job run (StartRun), not
// for every line of a job that copies thousands of files.
class OperationLogWriter {
 public:
  OperationLogWriter(const StoreSource& source, Clock* clock, std::string home);

  // A job run begins: the next line reads the settings afresh. With
  // `run_output`, every operation of the run also gets a short line in the
  // run's own output file, whatever the settings say; the function names the
  // file and is called at the first such line, so a run without operations
  // makes no file.
  void StartRun(std::function<std::string()> run_output = nullptr);
  // The run has ended: its output file gets one line per kind of operation
  // (how many done and failed, and the bytes moved) and is closed. Returns the
  // file's path, or "" when the run wrote none.
  std::string EndRun();

  // `hive` and `base_path` name the store the settings are read from; INI mode
  // and its path are the run's.
  void Write(uint16_t code, std::string_view job_name, std::string_view source, bool success,
             Hive hive, std::string_view base_path, std::string_view target);

 private:
  // The settings as read for one hive and base path.
  struct Settings {
    Hive hive = Hive::kNone;
    std::string base_path;
    bool log_files = false;
    bool log_ftp = false;
    std::string path;
    std::string_view delimiter;
    bool date = false;
    bool system_id_on = false;
    std::string system_id;
    bool job_name = false;
    bool operation = false;
    bool source = false;
    bool target = false;
    bool file_size = false;
    bool result = false;
  };
  const Settings& SettingsFor(Hive hive, std::string_view base_path);
  // The run file's line for one operation, and its share of the counts.
  void AddToRun(uint16_t code, std::string_view source, bool success, std::string_view target);

  // What one kind of operation came to in the current run.
  struct Tally {
    int done = 0;
    int failed = 0;
    uint64_t bytes = 0;
  };

  StoreSource source_;
  Clock* clock_;
  std::string home_;
  std::optional<Settings> settings_;
  std::function<std::string()> run_output_;
  std::unique_ptr<AppendFile> run_file_;
  std::map<uint16_t, Tally> tallies_;
};

}  // namespace vx

#endif  // VANTORIX_LOGS_OPERATION_LOG_WRITER_H_
