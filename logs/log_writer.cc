/*
 * Builds the stamped lines of the job log and the debug log and appends them to their files. Log
 * sorts a message by its text and picks path and saving from that, while FtpDebug goes straight to
 * the debug log. Both open the store anew for the call and end in one AppendToFile. Until
 * SetStartSettings is called, Log drops debug lines and takes the job log's path from the store.
 */
#include "logs/log_writer.h"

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

struct DebugTarget {
  std::string path;
  bool save = false;
};

DebugTarget ReadDebugTarget(TBrellRegIniFile& store, const std::string& home) {
  return {LogFilePath(SafeReadValue(store, kConfig, values::kDebugFile), kDefaultDebugLog, home),
          SafeReadValue(store, kConfig, values::kSaveDebug)};
}

// The system id, or nullopt when bUseSystemId is off.
std::optional<std::string> ReadSystemId(TBrellRegIniFile& store) {
  if (!SafeReadValue(store, kConfig, values::kUseSystemId)) return std::nullopt;
  return SafeReadValue(store, kConfig, values::kSystemId);
}

std::string Stamp(Clock* clock) {
  // The clock is read once, so date and time belong to the same moment even around midnight.
  LocalDateTime now = clock->Now();
  return DateText(now) + " " + TimeText(now);
}

}  // namespace

LogWriter::LogWriter(const StoreSource& source, Clock* clock, std::string home)
    : source_(source), clock_(clock), home_(std::move(home)) {}

void LogWriter::SetStartSettings(std::string log_file, bool log_debug_info) {
  log_file_ = std::move(log_file);
  log_debug_info_ = log_debug_info;
}

void LogWriter::Log(std::string_view message, std::string_view job_name) {
  TBrellRegIniFile store(source_, kRootKey);
  bool debug = message.find("Debug") != std::string_view::npos;
  std::string path;
  bool write = true;
  if (debug) {
    // Leaves before AppendToFile, so with debugging off no empty debug log appears either.
    if (!log_debug_info_) return;
    DebugTarget target = ReadDebugTarget(store, home_);
    path = std::move(target.path);
    write = target.save;
  } else {
    // A path given at start wins over the stored one. Either may be a Windows default, so both go
    // through LogFilePath.
    std::string stored =
        log_file_.empty() ? SafeReadValue(store, kConfig, values::kLogFile) : log_file_;
    path = LogFilePath(stored, kDefaultJobLog, home_);
  }
  std::optional<std::string> system_id = ReadSystemId(store);
  std::string line = Stamp(clock_);
  // The id's place depends on the log: HOST1 gives <svc>"HOST1" in a debug line and "HOST1 <svc>"
  // in a job line.
  if (!system_id) {
    line += " <svc> (";
  } else if (debug) {
    line += " <svc>\"" + *system_id + "\" (";
  } else {
    line += " \"" + *system_id + " <svc>\" (";
  }
  // One call writes one line, whatever text it quotes: a CR, LF or NUL is shown, not written.
  line.append(OnOneLine(job_name)).append(") ").append(OnOneLine(message)).append("\r\n");
  // A debug log is created on its first line even when bSaveDebug keeps it empty.
  AppendToFile(path, write ? std::string_view(line) : std::string_view());
}

void LogWriter::FtpDebug(std::string_view message, std::string_view job_name) {
  TBrellRegIniFile store(source_, kRootKey);
  DebugTarget target = ReadDebugTarget(store, home_);
  std::optional<std::string> system_id = ReadSystemId(store);
  std::string line = Stamp(clock_);
  line += system_id ? " \"" + *system_id + "\" (" : std::string(" (");
  line.append(OnOneLine(job_name)).append(") ").append(OnOneLine(message)).append("\r\n");
  AppendToFile(target.path, target.save ? std::string_view(line) : std::string_view());
}

}  // namespace vx
