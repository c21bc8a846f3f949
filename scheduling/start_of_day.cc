/*
 * Does the work that opens a calendar day: it trims the job log if configured, rebuilds the job
 * table and logs how many jobs it holds. Run returns at once while the remembered day is still
 * today, so it can be called on every pass. The purge comes first, so that the day's report lands
 * in the log already trimmed.
 */
#include "scheduling/start_of_day.h"

#include <fstream>
#include <string>

#include "jobs/files/copy_file_buffered.h"
#include "logs/log_paths.h"
#include "scheduling/frequency_rule.h"
#include "scheduling/job_list.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

const char* Prefix(StartOfDayMode mode) {
  switch (mode) {
    case StartOfDayMode::kTick:
      return "Auto Start of day procedure. ";
    case StartOfDayMode::kServiceStart:
      return "Vantorix startup procedure. ";
    case StartOfDayMode::kRegistryRefresh:
      return "Registry AutoRefresh Procedure executed. ";
    case StartOfDayMode::kFileRefresh:
      return "File AutoRefresh Procedure executed. ";
  }
  return "";
}

// The date a log line begins with ("yyyy-mm-dd"), if it begins with one.
std::optional<TodayDate> LineDate(const std::string& line) {
  // The length is tested first because the two index reads rely on it.
  if (line.size() < 10 || line[4] != '-' || line[7] != '-') return std::nullopt;
  return ParseDateText(std::string_view(line).substr(0, 10));
}

}  // namespace

void StartOfDay::Run(StartOfDayMode mode) {
  LocalDateTime now = context_.clock->Now();
  if (!IsNewDay(now)) return;
  // Check and stored day come from one reading of the clock, so midnight falling between them
  // cannot lose a day.
  remembered_day_ = now.DayNumber();
  if (context_.debug()) context_.log.Log("Debug: . Starting Start of Day procedures...", "");
  TBrellRegIniFile store(context_.source, kRootKey);
  if (ReadValue(store, "Config", values::kCleanLogAtSOD)) PurgeJobLog();
  RebuildJobList(context_);
  int count = context_.table.count();
  context_.log.Log(std::string(Prefix(mode)) +
                       (count > 0 ? "There are " + std::to_string(count) + " jobs for this day."
                                  : "There are no jobs today"),
                   "");
}

void StartOfDay::PurgeJobLog() {
  TBrellRegIniFile store(context_.source, kRootKey);
  std::string log_path =
      LogFilePath(ReadValue(store, "Config", values::kLogFile), kDefaultJobLog, context_.home);
  auto keep_days = static_cast<uint16_t>(ReadValue(store, "Config", values::kDaysToKeepInLog));
  // Without a slash rfind gives npos, and npos + 1 is 0, so the backup name stands alone as a
  // relative path.
  std::string backup_path = log_path.substr(0, log_path.rfind('/') + 1) + "vxrun.bak";
  // The log is truncated below, so without a full copy to read back from its lines would be lost.
  if (!CopyFileBuffered(log_path, backup_path, false)) {
    context_.log.Log("Log purge skipped: the job log could not be copied to " + backup_path, "");
    return;
  }
  int64_t today = context_.clock->Now().DayNumber();
  int purged = 0;
  int kept = 0;
  {
    // The block closes both streams before the report is logged, which puts the kept lines on disk
    // ahead of it.
    std::ifstream backup(backup_path, std::ios::binary);
    std::ofstream log(log_path, std::ios::binary | std::ios::trunc);
    std::string line;
    // Lines are copied whole, with their own line ends; the backup keeps the
    // full log until the next purge in any case.
    while (log && std::getline(backup, line)) {
      // getline sets eof only when the last line had no line end, so none is added there.
      if (!backup.eof()) line += '\n';
      std::optional<TodayDate> date = LineDate(line);
      if (date && today - date->day_number > keep_days) {
        ++purged;
        continue;
      }
      if (date) ++kept;
      log << line;
    }
  }
  context_.log.Log("Log purge: " + std::to_string(purged) + " log records purged, " +
                       std::to_string(kept) + " records kept.",
                   "");
}

}  // namespace vx
