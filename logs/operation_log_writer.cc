#include "logs/operation_log_writer.h"

#include <utility>

#include "logs/date_text.h"
#include "logs/log_paths.h"
#include "platform/log_file.h"
#include "platform/outside_text.h"
#include "store/brell_reg_ini_file.h"
#include "store/safe_store_read.h"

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

void OperationLogWriter::Write(uint16_t code, std::string_view job_name, std::string_view source,
                               bool success, Hive hive, std::string_view base_path,
                               std::string_view target) {
  StoreSource settings_source = source_;
  settings_source.hive = hive;
  TBrellRegIniFile store(settings_source, base_path);
  if (code < 10 && !SafeReadFlag(store, kConfig, "bFTPLogDoFile", false)) return;
  if (code >= 10 && code < 20 && !SafeReadFlag(store, kConfig, "bFTPLogDoFTP", false)) return;
  std::string path =
      LogFilePath(SafeReadText(store, kConfig, "sFTPLogFile", kDefaultFileOperationLog),
                  kDefaultFileOperationLog, home_);
  std::string_view delimiter = Delimiter(SafeReadNumber(store, kConfig, "iFTPLogDelim", 0));
  auto field_on = [&](const char* flag) { return SafeReadFlag(store, kConfig, flag, false); };

  std::string line;
  // A file name may hold a line break; the entry stays one line.
  auto add = [&](std::string_view field) { line.append(OnOneLine(field)).append(delimiter); };
  if (field_on("bFTPLogDate")) {
    LocalDateTime now = clock_->Now();
    add(DateText(now) + " " + TimeText(now));
  }
  if (field_on("bFtpLogSysId")) add(SafeReadText(store, kConfig, "sSystemId", ""));
  if (field_on("bFTPLogJobName")) add(job_name);
  // A code without a word adds nothing, not even its delimiter.
  if (field_on("bFTPLogOpType") && !OperationWord(code).empty()) add(OperationWord(code));
  if (field_on("bFTPLogSource")) add(source);
  if (field_on("bFTPLogTarget")) add(target);
  if (field_on("bFTPFilesize")) {
    std::optional<uint64_t> size = RegularFileSize(std::string(target));
    add(size ? std::to_string(*size) : "?");
  }
  if (field_on("bFTPLogResult")) add(success ? "success" : "failure");
  line += "\r\n";
  AppendToFile(path, line);
}

}  // namespace vx
