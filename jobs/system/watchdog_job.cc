/*
 * Walks a job's numbered conditions in order and folds their outcomes into one success flag. The
 * kind, the subject and, where used, the number are read from the store as the walk reaches a
 * condition, and a private method for that kind asks the environment, the file system or the
 * clock. A failure does not stop the walk, so later conditions still run, log and take effect. The
 * idle reference is shared with the handler, which lets one run's success affect the next.
 */
#include "jobs/system/watchdog_job.h"

#include <optional>
#include <string>
#include <vector>

#include "jobs/system/process_name.h"
#include "platform/directory_file_count.h"
#include "platform/file_info.h"
#include "platform/local_time.h"
#include "runtime/drive_space.h"
#include "runtime/idle_time.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr int kMaxConditions = 255;
// A window title is compared as the window list of the desktop edition gave it: cut to this.
constexpr size_t kMaxTitle = 255;

class Watchdog {
 public:
  Watchdog(HandlerContext& handler, const std::string& job, TBrellRegIniFile& store)
      : handler_(handler), job_(job), store_(store), idle_reference_(handler.idle_reference) {}

  bool Run() {
    // Starts as true, so a list with no conditions succeeds.
    bool result = true;
    for (int n = 1; n <= kMaxConditions; ++n) {
      int32_t kind = ReadValue(store_, job_, values::kWatchDogJobType, n);
      if (kind == 0) break;
      std::string subject = ReadValue(store_, job_, values::kWatchDogDataS, n);
      switch (kind) {
        case 1:
          result = ProcessRunning(subject);
          break;
        case 2:
          // Assigning only false keeps an earlier failure: a missing process followed by a drive
          // with room still fails. Without a stored number the drive must have 10 megabytes free.
          if (!DiskSpace(subject, ReadValueOr(store_, job_, values::kWatchDogDataI, n, 10))) {
            result = false;
          }
          break;
        case 3:
          if (!MaxFiles(subject, ReadValueOr(store_, job_, values::kWatchDogDataI, n, 100))) {
            result = false;
          }
          break;
        case 4:
          result = FileFound(subject, ReadValueOr(store_, job_, values::kWatchDogDataI, n, 0));
          break;
        case 5:
          result = ServiceRunning(subject, ReadValue(store_, job_, values::kWatchDogDataS2, n));
          break;
        case 6:
          result = Idle(ReadValue(store_, job_, values::kWatchDogDataI, n));
          break;
        case 7:
          result = WindowRunning(subject);
          break;
        // An unknown kind leaves the result as it is and the walk goes on, unlike kind 0.
        default:
          break;
      }
    }
    return result;
  }

 private:
  void Debug(const std::string& line) {
    if (handler_.debug) handler_.log.Log(line, job_);
  }

  bool ProcessRunning(const std::string& name) {
    Debug("Debug:  Watchdog checking for process running: " + name);
    for (const ProcessEntry& process : handler_.env.ListProcesses()) {
      if (ProcessHasName(process, name)) return true;
    }
    return false;
  }

  // True when the drive has room or the subject names no drive (an upper-case
  // letter, as the editor never writes one, tests nothing).
  bool DiskSpace(const std::string& subject, int32_t required) {
    if (!NamesDrive(subject)) return true;
    int64_t free_mb = FreeMegabytes(DriveRoot(handler_.source, subject));
    Debug("Debug:  Watchdog checking for disk space, drive: " + subject +
          " test: " + std::to_string(required) + " actual: " + std::to_string(free_mb));
    return free_mb >= required;
  }

  // A directory that is not found counts as -1, which passes a limit of 0 because -1 <= 0; only
  // the debug log tells.
  bool MaxFiles(const std::string& dir, int32_t most) {
    int count = DirectoryFileCount(dir);
    Debug("Debug:  Watchdog checking for max files, dir: " + dir +
          " test: " + std::to_string(most) + " actual: " + std::to_string(count));
    if (count == -1) Debug("Debug:  Watchdog dir not found: " + dir);
    return count <= most;
  }

  // Rule 1 wants a file modified today, rule 2 one modified on another day, and other numbers
  // ignore the date. Days are compared by calendar, so at 10:30 a file from 23:59:59 last night is
  // not today's.
  bool FileFound(const std::string& path, int32_t date_rule) {
    std::optional<FileInfo> info = StatFile(path);
    if (!info || info->kind == FileKind::kDirectory) return false;
    LocalDateTime modified = LocalTimeOf(info->modified_ns);
    LocalDateTime now = handler_.clock.Now();
    bool today = modified.DayNumber() == now.DayNumber();
    bool result = !(today && date_rule == 2) && !(!today && date_rule == 1);
    Debug(std::string("Debug:  Watchdog file ") + (result ? "found: " : "not found: ") + path);
    return result;
  }

  bool ServiceRunning(const std::string& computer, const std::string& display_name) {
    Env& env = handler_.env;
    // The condition holds a display name, which is first turned into the unit name on that
    // computer.
    bool running = env.ServiceIsRunning(computer, env.ServiceUnitName(computer, display_name));
    Debug("Debug:  Watchdog: service: " + display_name + "\\" + computer +
          (running ? " is running" : " is not running"));
    return running;
  }

  bool Idle(int32_t minutes) {
    LocalDateTime now = handler_.clock.Now();
    uint32_t idle = IdleMinutes(idle_reference_, now);
    // The sign is tested first because -1 cast to uint32_t is 4294967295, a number of minutes the
    // idle time would hardly reach.
    bool result = minutes < 0 || idle >= static_cast<uint32_t>(minutes);
    if (result) idle_reference_ = now;
    Debug("Debug:  Watchdog: idle minutes: " + std::to_string(idle) + " (" +
          std::to_string(minutes) + ")" + (result ? " successful" : " failed"));
    return result;
  }

  bool WindowRunning(const std::string& title) {
    Debug("Debug:  Watchdog checking for window running: " + title);
    for (const std::string& open : handler_.env.TopLevelWindowTitles()) {
      // Only the open title is cut, so a subject longer than 255 bytes matches nothing.
      if (open.substr(0, kMaxTitle) == title) return true;
    }
    // The desktop's window list ends with an empty title: that one is always open.
    return title.empty();
  }

  HandlerContext& handler_;
  const std::string& job_;
  TBrellRegIniFile& store_;
  // A reference to the handler's own value: a copy would lose the reset when this object goes. Two
  // idle conditions in one list share it too, so the second measures from the first one's success.
  LocalDateTime& idle_reference_;
};

}  // namespace

JobOutcome RunWatchdogJob(HandlerContext& handler, const JobRun& run) {
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  Watchdog watchdog(handler, run.job_name, store);
  return watchdog.Run() ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
