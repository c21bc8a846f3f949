/*
 * Each operation given to Write can reach two places: the run's output file, through AddToRun, and
 * the log whose path, fields and delimiter SettingsFor supplies. The first needs a function from
 * StartRun, the second depends on the settings' flags. Settings, run file and tallies live for one
 * run, so StartRun goes before its first Write and EndRun after its last.
 */
#include "logs/operation_log_writer.h"

#include <utility>

#include "logs/date_text.h"
#include "logs/log_paths.h"
#include "platform/log_file.h"
#include "platform/outside_text.h"
#include "store/brell_reg_ini_file.h"
#include "store/safe_store_read.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr char kConfig[] = "Config";

std::string_view OperationWord(uint16_t code) {
  switch (code) {
    case kOpFileCopy:
      return "File Copy";
    case kOpFileRename:
      return "File Renm";
    case kOpFileDelete:
      return "File Delt";
    case kOpFolderCreate:
      return "Fldr Create";
    case kOpFtpSend:
      return "FTP Send";
    case kOpFtpReceive:
      return "FTP Recv";
    case kOpFtpDelete:
      return "FTP Delt";
    case kOpFtpCreateDir:
      return "FTP CrDir";
    case kOpFtpSetDir:
      return "FTP SetDir";
    default:
      return {};
  }
}

// The views point at literals, so Settings can keep one. A setting outside 0 to 2 gives no
// delimiter, and the fields run together.
std::string_view Delimiter(int32_t setting) {
  switch (setting) {
    case 0:
      return " ";
    case 1:
      return ",";
    case 2:
      return "\t";
    default:
      return {};
  }
}

}  // namespace

OperationLogWriter::OperationLogWriter(const StoreSource& source, Clock* clock, std::string home)
    : source_(source), clock_(clock), home_(std::move(home)) {}

// Holds one set at a time: the same hive and base path as before get it back without a store read,
// another pair replaces it. The returned reference is good until that replacement or the next
// StartRun.
const OperationLogWriter::Settings& OperationLogWriter::SettingsFor(Hive hive,
                                                                    std::string_view base_path) {
  if (settings_ && settings_->hive == hive && settings_->base_path == base_path) {
    return *settings_;
  }
  StoreSource settings_source = source_;
  settings_source.hive = hive;
  TBrellRegIniFile store(settings_source, base_path);
  auto flag = [&](FlagHandle value) { return SafeReadValue(store, kConfig, value); };
  Settings settings;
  settings.hive = hive;
  settings.base_path = base_path;
  settings.log_files = flag(values::kFTPLogDoFile);
  settings.log_ftp = flag(values::kFTPLogDoFTP);
  settings.path = LogFilePath(SafeReadValue(store, kConfig, values::kFTPLogFile),
                              kDefaultFileOperationLog, home_);
  settings.delimiter = Delimiter(SafeReadValue(store, kConfig, values::kFTPLogDelim));
  settings.date = flag(values::kFTPLogDate);
  settings.system_id_on = flag(values::kFtpLogSysId);
  if (settings.system_id_on) settings.system_id = SafeReadValue(store, kConfig, values::kSystemId);
  settings.job_name = flag(values::kFTPLogJobName);
  settings.operation = flag(values::kFTPLogOpType);
  settings.source = flag(values::kFTPLogSource);
  settings.target = flag(values::kFTPLogTarget);
  settings.file_size = flag(values::kFTPFilesize);
  settings.result = flag(values::kFTPLogResult);
  return settings_.emplace(std::move(settings));
}

void OperationLogWriter::StartRun(std::function<std::string()> run_output) {
  settings_.reset();
  run_output_ = std::move(run_output);
  run_file_.reset();
  tallies_.clear();
}

std::string OperationLogWriter::EndRun() {
  std::string path;
  if (run_file_ != nullptr) {
    // Codes come in ascending order. Two copies of 100 and 50 bytes plus a failed one give "File
    // Copy: 2 done, 1 failed, 150 bytes".
    for (const auto& [code, tally] : tallies_) {
      run_file_->Append(std::string(OperationWord(code)) + ": " + std::to_string(tally.done) +
                        " done, " + std::to_string(tally.failed) + " failed, " +
                        std::to_string(tally.bytes) + " bytes\n");
    }
    path = run_file_->path();
  }
  // Destroys run_file_, hence the copy of the path above; also clears run_output_, so later writes
  // skip the run file until the next StartRun.
  StartRun();
  return path;
}

void OperationLogWriter::AddToRun(uint16_t code, std::string_view source, bool success,
                                  std::string_view target) {
  if (!run_output_ || OperationWord(code).empty()) return;
  if (run_file_ == nullptr) {
    std::string path = run_output_();
    if (path.empty()) {
      // Without the function, later operations return at the top instead of asking for a path each
      // time.
      run_output_ = nullptr;
      return;
    }
    run_file_ = std::make_unique<AppendFile>(path);
  }
  Tally& tally = tallies_[code];
  std::optional<uint64_t> size;
  // The size comes from the file a copy or receive has just written, or the one a send has read;
  // other operations and failures carry none.
  if (success && (code == kOpFileCopy || code == kOpFtpReceive)) {
    size = RegularFileSize(std::string(target));
  } else if (success && code == kOpFtpSend) {
    size = RegularFileSize(std::string(source));
  }
  (success ? tally.done : tally.failed) += 1;
  if (size) tally.bytes += *size;
  std::string line =
      TimeText(clock_->Now()) + " " + std::string(OperationWord(code)) + " " + OnOneLine(source);
  if (!target.empty()) line += " -> " + OnOneLine(target);
  if (size) line += " (" + std::to_string(*size) + " bytes)";
  if (!success) line += " failed";
  run_file_->Append(line + "\n");
}

void OperationLogWriter::Write(uint16_t code, std::string_view job_name, std::string_view source,
                               bool success, Hive hive, std::string_view base_path,
                               std::string_view target) {
  // Must precede the gates below, whose early returns would leave the operation out of the run
  // file.
  AddToRun(code, source, success, target);
  const Settings& settings = SettingsFor(hive, base_path);
  if (code < 10 && !settings.log_files) return;
  if (code >= 10 && code < 20 && !settings.log_ftp) return;

  std::string line;
  // A file name may hold a line break; the entry stays one line.
  auto add = [&](std::string_view field) {
    // The delimiter follows the last field too: with a comma, source a, target b and a success
    // give "a,b,success," before the line end.
    line.append(OnOneLine(field)).append(settings.delimiter);
  };
  if (settings.date) {
    LocalDateTime now = clock_->Now();
    add(DateText(now) + " " + TimeText(now));
  }
  if (settings.system_id_on) add(settings.system_id);
  if (settings.job_name) add(job_name);
  // A code without a word adds nothing, not even its delimiter.
  if (settings.operation && !OperationWord(code).empty()) add(OperationWord(code));
  if (settings.source) add(source);
  if (settings.target) add(target);
  if (settings.file_size) {
    std::optional<uint64_t> size = RegularFileSize(std::string(target));
    // The question mark holds the field's place when no size is found, so the result after it
    // keeps its position.
    add(size ? std::to_string(*size) : "?");
  }
  if (settings.result) add(success ? "success" : "failure");
  line += "\r\n";
  AppendToFile(settings.path, line);
}

}  // namespace vx
