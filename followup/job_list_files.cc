#include "followup/job_list_files.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "jobs/files/ini_section_names.h"
#include "jobs/files/wildcard_match.h"
#include "platform/ascii.h"
#include "platform/directory.h"
#include "platform/file_handle.h"
#include "platform/file_info.h"
#include "platform/hive_database.h"
#include "platform/ini_file.h"
#include "store/brell_reg_ini_file.h"
#include "store/number_text.h"
#include "store/safe_store_read.h"

namespace vx {
namespace {

constexpr char kConfig[] = "Config";
constexpr char kFileType[] = "Vantorix Job List Save File";
// Jobs written per store transaction: each commit waits for the disk, and a failure keeps the
// groups committed before it.
constexpr size_t kJobsPerCommit = 100;

void Debug(ServiceContext& context, const std::string& message) {
  if (context.debug()) context.log.Log(message, "");
}

// A job-log line about one file.
void Tell(ServiceContext& context, const std::string& path, const std::string& what) {
  context.log.Log("Job list file " + path + " " + what, "");
}

using Entries = IniView::Entries;

enum class ReadOutcome { kRead, kTooLarge, kUnreadable };

ReadOutcome ReadCapped(const std::string& path, std::string* content) {
  std::optional<FileHandle> file = FileHandle::OpenForReading(path);
  if (!file) return ReadOutcome::kUnreadable;
  char buffer[65536];
  for (;;) {
    int64_t read = file->Read(buffer, sizeof buffer);
    if (read < 0) return ReadOutcome::kUnreadable;
    if (read == 0) return ReadOutcome::kRead;
    content->append(buffer, static_cast<size_t>(read));
    if (content->size() > kMaxJobListFileBytes) return ReadOutcome::kTooLarge;
  }
}

// A file that passed every check: its job sections in file order with their values.
struct JobList {
  std::vector<std::pair<std::string, Entries>> jobs;
};

std::optional<JobList> LoadJobList(ServiceContext& context, const std::string& path) {
  std::optional<FileInfo> info = StatFile(path);
  if (!info || info->kind != FileKind::kRegular) {
    Debug(context, "Debug. Schedule file: " + path + " not found");
    return std::nullopt;
  }
  Debug(context, "Debug: . Starting attempt to read file: " + path);
  std::string content;
  switch (ReadCapped(path, &content)) {
    case ReadOutcome::kTooLarge:
      Tell(context, path,
           "was not imported: it is larger than " + std::to_string(kMaxJobListFileBytes) +
               " bytes.");
      return std::nullopt;
    case ReadOutcome::kUnreadable:
      Tell(context, path, "was not imported: it could not be read.");
      return std::nullopt;
    case ReadOutcome::kRead:
      break;
  }
  IniView ini(content);
  content.clear();
  std::string type;
  for (const auto& [name, value] : ini.Section("SaveFileInfo")) {
    if (EqualsIgnoreAsciiCase(name, "sFileType")) type = value;
  }
  if (type != kFileType) {
    Debug(context, "Debug: . Job List File Read: File: " + path + " invalid file format");
    Tell(context, path, "was not imported: it is not a job list save file.");
    return std::nullopt;
  }
  std::vector<std::string> names;
  if (!ReadIniSectionNames(path, &names)) {
    Tell(context, path, "was not imported: it could not be read.");
    return std::nullopt;
  }
  if (names.size() < 2) {
    Debug(context, "Debug: . Job List File Read: File: " + path + " has no job data!");
    Tell(context, path, "was not imported: it holds no jobs.");
    return std::nullopt;
  }
  if (names.size() - 1 > kMaxJobListFileJobs) {
    Tell(context, path,
         "was not imported: it holds more than " + std::to_string(kMaxJobListFileJobs) + " jobs.");
    return std::nullopt;
  }
  JobList list;
  size_t values = 0;
  // The first section is the file's own header, whatever it is called.
  for (size_t i = 1; i < names.size(); ++i) {
    const std::string& name = names[i];
    // A backslash would reach keys outside the job group.
    if (name.find_first_not_of(" \t\v\f\r") == std::string::npos ||
        name.find('\\') != std::string::npos) {
      Tell(context, path, "was not imported: section [" + name + "] cannot name a job.");
      return std::nullopt;
    }
    const Entries& entries = ini.Section(name);
    if (entries.empty()) {
      Debug(context, "Debug: . Job List File Read: File: " + path + " Error reading Data!");
      Tell(context, path, "was not imported: section [" + name + "] holds no values.");
      return std::nullopt;
    }
    values += entries.size();
    if (values > kMaxJobListFileValues) {
      Tell(context, path,
           "was not imported: it holds more than " + std::to_string(kMaxJobListFileValues) +
               " values.");
      return std::nullopt;
    }
    list.jobs.emplace_back(name, entries);
  }
  return list;
}

// A group of jobs' writes as one transaction where the store has them (registry mode).
class WriteBatch {
 public:
  explicit WriteBatch(const StoreSource& source) {
    if (source.ini_mode || source.hives == nullptr) return;
    HiveDatabase* database = source.hives->Get(source.hive);
    if (database != nullptr && database->BeginBatch()) database_ = database;
  }
  ~WriteBatch() {
    if (database_ != nullptr) database_->EndBatch(false);
  }
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  bool Commit() {
    if (database_ == nullptr) return true;
    HiveDatabase* database = std::exchange(database_, nullptr);
    return database->EndBatch(true);
  }

 private:
  HiveDatabase* database_ = nullptr;
};

// With `erase_group` set, empties the job group before the first write and clears the flag.
bool Import(ServiceContext& context, const std::string& path, bool replace, bool* erase_group) {
  std::optional<JobList> list = LoadJobList(context, path);
  if (!list) return false;
  if (*erase_group) {
    *erase_group = false;
    TBrellRegIniFile(context.source, kRootKey).EraseKey(context.job_group_key_suffix.substr(1));
    Debug(context, "Debug: . Removing all jobs from registry...");
  }
  TBrellRegIniFile group(context.source, context.JobGroupKey());
  bool updated = false;
  size_t written = 0;
  const std::string count = std::to_string(list->jobs.size());
  std::unique_ptr<WriteBatch> batch;
  for (size_t i = 0; i < list->jobs.size(); ++i) {
    const auto& [job, entries] = list->jobs[i];
    if (!batch) batch = std::make_unique<WriteBatch>(context.source);
    if (!SafeReadText(group, job, "sJobName", "").empty()) {
      if (replace) {
        group.EraseKey(job);
      } else {
        updated = true;
      }
    }
    for (const auto& [name, value] : entries) {
      switch (name.front()) {
        case 'b':
          group.WriteFlag(job, name, ParseInt32(value).value_or(0) != 0);
          break;
        case 'i':
          group.WriteNumber(job, name, ParseInt32(value).value_or(0));
          break;
        case 's':
          group.WriteText(job, name, value);
          break;
        default:
          break;
      }
    }
    if ((i + 1) % kJobsPerCommit == 0 || i + 1 == list->jobs.size()) {
      if (!batch->Commit()) {
        Tell(context, path,
             "import stopped: the jobs from " + list->jobs[written].first +
                 " on could not be written; " + std::to_string(written) + " of " + count +
                 " jobs were imported.");
        return false;
      }
      batch.reset();
      written = i + 1;
    }
    Debug(context,
          "Debug: . Job List File Read: File: " + path + " read. " + count + " jobs added.");
  }
  // A merged file is kept: it still holds values that the store may not show as imported.
  TBrellRegIniFile config(context.source, kRootKey);
  if (!updated && SafeReadFlag(config, kConfig, "bFileRefreshDelete", false)) {
    std::optional<FileInfo> entry = StatLink(path);
    std::string error;
    if (entry && entry->kind != FileKind::kDirectory && !RemoveTree(path, &error)) {
      Tell(context, path, "was imported but could not be deleted: " + error);
    }
  }
  return true;
}

}  // namespace

bool ImportJobListFile(ServiceContext& context, const std::string& path, bool replace) {
  bool erase_group = false;
  return Import(context, path, replace, &erase_group);
}

void FileRefresh(ServiceContext& context) {
  TBrellRegIniFile store(context.source, kRootKey);
  std::string pattern = SafeReadText(store, kConfig, "sFileRefreshFileName", "");
  Debug(context, "Debug: . File Refresh looking for: " + pattern);
  if (pattern.empty()) return;
  bool erase_group = SafeReadFlag(store, kConfig, "bFileRefreshEraseReg", false);
  bool replace = SafeReadFlag(store, kConfig, "bFileRefreshReplace", false);
  size_t slash = pattern.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  std::string name = pattern.substr(prefix.size());
  if (name.empty() || name.front() != '*') {
    Import(context, pattern, replace, &erase_group);
    return;
  }
  std::string folder = prefix.empty() ? "." : prefix == "/" ? "/" : prefix.substr(0, slash);
  std::optional<std::vector<std::string>> entries = ListDirectory(folder);
  if (!entries) return;
  for (const std::string& entry : *entries) {
    // Hidden files are left alone, as are folders and anything but plain files.
    if (entry.front() == '.' || !MatchesWildcard(entry, name)) continue;
    std::optional<FileInfo> info = StatFile(prefix + entry);
    if (!info || info->kind != FileKind::kRegular) continue;
    // Files after a failed one wait for the next refresh.
    if (!Import(context, prefix + entry, replace, &erase_group)) return;
  }
}

void StartupImport(ServiceContext& context) {
  TBrellRegIniFile store(context.source, kRootKey);
  std::string path = SafeReadText(store, kConfig, "sStartupFileName", "");
  if (path.empty()) return;
  bool once = SafeReadFlag(store, kConfig, "bLoadStartupFileOnce", true);
  if (once && SafeReadFlag(store, kConfig, "bStartupFileLoaded", false)) return;
  bool erase_group = false;
  if (!Import(context, path, SafeReadFlag(store, kConfig, "bFileRefreshReplace", false),
              &erase_group)) {
    return;
  }
  Tell(context, path, "was imported at service start.");
  if (once) store.WriteFlag(kConfig, "bStartupFileLoaded", true);
}

}  // namespace vx
