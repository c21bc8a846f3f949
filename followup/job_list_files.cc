/*
 * Reads a job list file into memory, checks all of it, and only then writes its jobs to the store
 * as one batch. The direct import, the file refresh and the startup import all go through Import,
 * which calls LoadJobList before it opens a WriteBatch, so a refused file has caused no write. The
 * erase flag is passed by pointer from file to file and cleared by the first commit, so that later
 * files of one refresh add to the group instead of emptying it again. Deleting the source file
 * comes after the commit.
 */
#include "followup/job_list_files.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "jobs/files/wildcard_match.h"
#include "platform/ascii.h"
#include "platform/directory.h"
#include "platform/file_handle.h"
#include "platform/file_info.h"
#include "platform/hive_database.h"
#include "platform/ini_file.h"
#include "platform/ini_section_names.h"
#include "store/brell_reg_ini_file.h"
#include "store/number_text.h"
#include "store/safe_store_read.h"
#include "store/storable.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr char kConfig[] = "Config";
constexpr char kFileType[] = "Vantorix Job List Save File";

void Debug(ServiceContext& context, const std::string& message) {
  if (context.debug()) context.log.Log(message, "");
}

// A job-log line about one file.
void Tell(ServiceContext& context, const std::string& path, const std::string& what) {
  context.log.Log("Job list file " + path + " " + what, "");
}

// The job-log line about a file that was not imported; the reason also goes to `why`.
void Refuse(ServiceContext& context, const std::string& path, const std::string& reason,
            std::string* why) {
  Tell(context, path, "was not imported: " + reason);
  if (why != nullptr) *why = reason;
}

using Entries = IniView::Entries;

enum class ReadOutcome { kRead, kTooLarge, kUnreadable };

// Counts the bytes actually read instead of relying on a size asked for beforehand, so a file that
// grows meanwhile is still bounded. The test follows each append: a file of exactly the limit
// passes, and content exceeds the limit by at most one buffer. After a failure, content may hold
// part of the file.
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

std::optional<JobList> LoadJobList(ServiceContext& context, const std::string& path,
                                   std::string* why) {
  std::optional<FileInfo> info = StatFile(path);
  // A missing file, or a path that is not a regular file, gets a debug line only and bypasses
  // Refuse, so a refresh that finds nothing to import adds nothing to the job log.
  if (!info || info->kind != FileKind::kRegular) {
    Debug(context, "Debug. Schedule file: " + path + " not found");
    if (why != nullptr) *why = "it was not found.";
    return std::nullopt;
  }
  Debug(context, "Debug: . Starting attempt to read file: " + path);
  std::string content;
  switch (ReadCapped(path, &content)) {
    case ReadOutcome::kTooLarge:
      Refuse(context, path, "it is larger than " + std::to_string(kMaxJobListFileBytes) + " bytes.",
             why);
      return std::nullopt;
    case ReadOutcome::kUnreadable:
      Refuse(context, path, "it could not be read.", why);
      return std::nullopt;
    case ReadOutcome::kRead:
      break;
  }
  IniView ini(content);
  content.clear();
  // Stays empty when the section or the value is absent, which the test below refuses like a wrong
  // type. The value's name may be in any letter case, but its text must match exactly.
  std::string type;
  for (const auto& [name, value] : ini.Section("SaveFileInfo")) {
    if (EqualsIgnoreAsciiCase(name, "sFileType")) type = value;
  }
  if (type != kFileType) {
    Debug(context, "Debug: . Job List File Read: File: " + path + " invalid file format");
    Refuse(context, path, "it is not a job list save file.", why);
    return std::nullopt;
  }
  std::vector<std::string> names;
  if (!ReadIniSectionNames(path, &names)) {
    Refuse(context, path, "it could not be read.", why);
    return std::nullopt;
  }
  // The header counts as one name, so a file with two jobs has three. This test also keeps the
  // subtraction below from wrapping around on an empty list.
  if (names.size() < 2) {
    Debug(context, "Debug: . Job List File Read: File: " + path + " has no job data!");
    Refuse(context, path, "it holds no jobs.", why);
    return std::nullopt;
  }
  if (names.size() - 1 > kMaxJobListFileJobs) {
    Refuse(context, path, "it holds more than " + std::to_string(kMaxJobListFileJobs) + " jobs.",
           why);
    return std::nullopt;
  }
  JobList list;
  size_t values = 0;
  // The first section is the file's own header, whatever it is called.
  for (size_t i = 1; i < names.size(); ++i) {
    // An empty name has no non-blank character either, so the first test refuses it together with
    // names made of blanks.
    const std::string& name = names[i];
    // A backslash would reach keys outside the job group.
    if (name.find_first_not_of(" \t\v\f\r") == std::string::npos ||
        name.find('\\') != std::string::npos) {
      Refuse(context, path, "section [" + name + "] cannot name a job.", why);
      return std::nullopt;
    }
    const Entries& entries = ini.Section(name);
    // The full path is tested, group key included, because that is the key the job will be stored
    // under.
    if (std::string fault = KeyPathFault(context.JobGroupKey() + "\\" + name); !fault.empty()) {
      Refuse(context, path, "line " + std::to_string(ini.Line(name)) + ": " + fault + ".", why);
      return std::nullopt;
    }
    for (size_t entry = 0; entry < entries.size(); ++entry) {
      const auto& [value_name, value] = entries[entry];
      // Numbers and flags are stored as the digits they convert to; only texts are kept as given.
      std::string data = value_name.front() == 's' ? value + '\0' : std::string();
      // The data of a number or flag is empty here, so a bad number is no fault: it is later
      // stored as 0.
      std::string fault = ValueFault(RegValue{value_name, kRegSz, data});
      // A carriage return inside a line could not be written back to a job list file.
      if (fault.empty() && data.find('\r') != std::string::npos) {
        fault = "text value holds a line break";
      }
      if (!fault.empty()) {
        Refuse(context, path, "line " + std::to_string(ini.Line(name, entry)) + ": " + fault + ".",
               why);
        return std::nullopt;
      }
    }
    // Lines that yield no value leave the section empty, and one such section refuses the whole
    // file, not just its own job.
    if (entries.empty()) {
      Debug(context, "Debug: . Job List File Read: File: " + path + " Error reading Data!");
      Refuse(context, path, "section [" + name + "] holds no values.", why);
      return std::nullopt;
    }
    // The total runs across all sections, so many small jobs reach the limit just as one large job
    // does.
    values += entries.size();
    if (values > kMaxJobListFileValues) {
      Refuse(context, path,
             "it holds more than " + std::to_string(kMaxJobListFileValues) + " values.", why);
      return std::nullopt;
    }
    list.jobs.emplace_back(name, entries);
  }
  return list;
}

// The writes of one file as one transaction where the store has them (registry mode), so that
// a file is in the store whole or not at all, also when the process is killed midway.
class WriteBatch {
 public:
  // A null database_ means that no transaction is open. The writes are then not grouped, and
  // Commit has nothing to do and reports success.
  explicit WriteBatch(const StoreSource& source) {
    if (source.ini_mode || source.hives == nullptr) return;
    HiveDatabase* database = source.hives->Get(source.hive);
    if (database != nullptr && database->BeginBatch()) database_ = database;
  }
  // Still set only when Commit was not reached, so leaving the scope early drops the batch's
  // writes.
  ~WriteBatch() {
    if (database_ != nullptr) database_->EndBatch(false);
  }
  // A copy would end the same batch a second time.
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;

  bool Commit() {
    if (database_ == nullptr) return true;
    // Cleared before the batch ends, so the destructor does not end it again, whether the commit
    // succeeds or fails.
    HiveDatabase* database = std::exchange(database_, nullptr);
    return database->EndBatch(true);
  }

 private:
  HiveDatabase* database_ = nullptr;
};

// With `erase_group` set, empties the job group in the same transaction as the file's jobs and
// clears the flag once that has been committed.
bool Import(ServiceContext& context, const std::string& path, bool replace, bool* erase_group,
            std::string* why) {
  std::optional<JobList> list = LoadJobList(context, path, why);
  if (!list) return false;
  WriteBatch batch(context.source);
  if (*erase_group) {
    // The key is given relative to the root key, so the suffix loses its first character. The
    // suffix must not be empty, or substr throws.
    TBrellRegIniFile(context.source, kRootKey).EraseKey(context.job_group_key_suffix.substr(1));
    Debug(context, "Debug: . Removing all jobs from registry...");
  }
  TBrellRegIniFile group(context.source, context.JobGroupKey());
  bool updated = false;
  const std::string count = std::to_string(list->jobs.size());
  for (const auto& [job, entries] : list->jobs) {
    // A job counts as existing only when its key holds a non-empty sJobName. Without one, its
    // values are written over the key and the file still counts as made of new jobs.
    if (!SafeReadValue(group, job, values::kJobName).empty()) {
      if (replace) {
        // Erasing first removes stored values that the file does not name; a merge leaves those in
        // place.
        group.EraseKey(job);
      } else {
        updated = true;
      }
    }
    for (const auto& [name, value] : entries) {
      // The first letter is case-sensitive: a name such as IUpper matches no case and is dropped.
      // Text that is not a number becomes 0, so iBad=12abc stores 0 and bYes=yes stores false,
      // while any non-zero number stores true.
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
    Debug(context,
          "Debug: . Job List File Read: File: " + path + " read. " + count + " jobs added.");
  }
  if (!batch.Commit()) {
    Refuse(context, path, "the store could not take its jobs; none of them were imported.", why);
    return false;
  }
  *erase_group = false;
  // A merged file is kept: it still holds values that the store may not show as imported.
  TBrellRegIniFile config(context.source, kRootKey);
  if (!updated && SafeReadValue(config, kConfig, values::kFileRefreshDelete)) {
    // RemoveTree could take a whole folder, so the path is looked at once more and left alone if
    // it is now a directory. A failed deletion is only logged, since the jobs are already
    // committed.
    std::optional<FileInfo> entry = StatLink(path);
    std::string error;
    if (entry && entry->kind != FileKind::kDirectory && !RemoveTree(path, &error)) {
      Tell(context, path, "was imported but could not be deleted: " + error);
    }
  }
  return true;
}

}  // namespace

bool ImportJobListFile(ServiceContext& context, const std::string& path, bool replace,
                       std::string* why) {
  // A direct import adds to the group or replaces single jobs; it does not empty the group.
  bool erase_group = false;
  return Import(context, path, replace, &erase_group, why);
}

void FileRefresh(ServiceContext& context) {
  TBrellRegIniFile store(context.source, kRootKey);
  std::string pattern = SafeReadValue(store, kConfig, values::kFileRefreshFileName);
  Debug(context, "Debug: . File Refresh looking for: " + pattern);
  if (pattern.empty()) return;
  bool erase_group = SafeReadValue(store, kConfig, values::kFileRefreshEraseReg);
  bool replace = SafeReadValue(store, kConfig, values::kFileRefreshReplace);
  size_t slash = pattern.rfind('/');
  std::string prefix = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  std::string name = pattern.substr(prefix.size());
  // Only a leading star starts a folder scan. A name such as job*.vxj is taken literally, and a
  // pattern ending in a slash goes to Import, which finds no regular file there.
  if (name.empty() || name.front() != '*') {
    Import(context, pattern, replace, &erase_group, nullptr);
    return;
  }
  // For a pattern directly under the root, cutting off the slash would leave an empty folder name,
  // so that case is spelled out.
  std::string folder = prefix.empty() ? "." : prefix == "/" ? "/" : prefix.substr(0, slash);
  std::optional<std::vector<std::string>> entries = ListDirectory(folder);
  if (!entries) return;
  for (const std::string& entry : *entries) {
    // Hidden files are left alone, as are folders and anything but plain files.
    if (entry.front() == '.' || !MatchesWildcard(entry, name)) continue;
    std::optional<FileInfo> info = StatFile(prefix + entry);
    // Skipped here and not handed to Import, whose failure would end the whole run.
    if (!info || info->kind != FileKind::kRegular) continue;
    // Files after a failed one wait for the next refresh.
    if (!Import(context, prefix + entry, replace, &erase_group, nullptr)) return;
  }
}

void StartupImport(ServiceContext& context) {
  TBrellRegIniFile store(context.source, kRootKey);
  std::string path = SafeReadValue(store, kConfig, values::kStartupFileName);
  if (path.empty()) return;
  bool once = SafeReadValue(store, kConfig, values::kLoadStartupFileOnce);
  // The mark does not record which file was loaded: naming another startup file has no effect
  // until the mark is cleared.
  if (once && SafeReadValue(store, kConfig, values::kStartupFileLoaded)) return;
  bool erase_group = false;
  // A failed import returns before the mark is set, so the next start tries again.
  if (!Import(context, path, SafeReadValue(store, kConfig, values::kFileRefreshReplace),
              &erase_group, nullptr)) {
    return;
  }
  Tell(context, path, "was imported at service start.");
  if (once) WriteValue(store, kConfig, values::kStartupFileLoaded, true);
}

}  // namespace vx
