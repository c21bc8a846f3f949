/*
 * Runs one delete, copy, move or FTP upload over the files a wildcard pattern names, and repeats
 * copies and uploads down a folder tree. A pass lists its matches first, drops those the age
 * filter excludes, then hands each name to the step for its operation, which builds the paths,
 * does the work and reports it. Failures are gathered into one bool and do not stop the remaining
 * files. The subfolder walks start a fresh pass for each folder from a changed copy of the
 * settings, then recurse.
 */
#include "jobs/files/file_pass.h"

#include <optional>
#include <utility>

#include "jobs/files/age_filter.h"
#include "jobs/files/dated_names.h"
#include "jobs/files/file_dates.h"
#include "jobs/files/path_parts.h"
#include "jobs/files/shell_delete.h"
#include "jobs/files/wildcard_match.h"
#include "platform/ascii.h"
#include "store/store_source.h"

namespace vx {
namespace {

bool Hidden(const std::string& name) { return name.starts_with('.'); }

// A pattern without "/" has an empty folder part, which is listed as the current directory. Paths
// built later keep the empty prefix, so "a.txt" stays "a.txt" and still resolves against that same
// directory.
std::string ListedFolder(const std::string& folder) { return folder.empty() ? "." : folder; }

const char* OperationWord(PassOperation operation) {
  switch (operation) {
    case PassOperation::kDelete:
      return "delete";
    case PassOperation::kCopy:
      return "copy";
    case PassOperation::kMove:
      return "move";
    case PassOperation::kFtpUpload:
      return "FTP upload";
  }
  return "";
}

// Both dates of a file are converted with its modification time as the second argument, so the
// creation date is not converted against its own stamp.
double LocalDays(int64_t file_time_ns, int64_t modified_ns) {
  return FileTimeToLocalDateTime(file_time_ns, PackedFileDateOf(modified_ns));
}

// The per-file steps of one pass, with what they share.
class FilePass {
 public:
  // Holds references, so the handler and settings must outlive the pass. `folder_` is empty or
  // ends in "/", which lets the steps append a bare file name to it.
  FilePass(HandlerContext& handler, const PassSettings& settings)
      : handler_(handler), settings_(settings), folder_(FolderPart(settings.pattern)) {}

  bool Run(PassOperation operation) {
    // The list is complete before the first file is touched, so files the pass itself creates in
    // the same folder are not picked up.
    std::vector<DirectoryEntry> files = ListMatchingFiles(settings_.pattern);
    if (files.empty()) {
      if (settings_.no_match_success) return true;
      handler_.log.Log(std::string("Job . ") + OperationWord(operation) + " failed, " +
                           settings_.pattern + " not found",
                       settings_.job_name);
      return false;
    }
    LocalDateTime now = handler_.clock.Now();
    // Midnight of the current day, taken once: a pass that runs past midnight still measures every
    // file against the day it began.
    double today = DaysSince1899(LocalDateTime{now.year, now.month, now.day});
    bool filtered = settings_.new_days > 0 || settings_.old_days > 0;
    bool result = true;
    std::vector<std::string> not_deleted;
    for (const DirectoryEntry& file : files) {
      if (handler_.pump) handler_.pump();
      std::optional<std::string> excluded =
          filtered ? AgeExclusion(file.name, today,
                                  LocalDays(file.info.created_ns, file.info.modified_ns),
                                  LocalDays(file.info.modified_ns, file.info.modified_ns),
                                  settings_.new_days, settings_.old_days)
                   : std::nullopt;
      // An excluded file leaves the result alone. If three files match and all three are excluded,
      // the pass returns true, whereas a pattern with no match at all returns false unless
      // `no_match_success` is set.
      if (excluded) {
        Debug(*excluded);
        continue;
      }
      switch (operation) {
        case PassOperation::kDelete:
          if (!Delete(file.name)) result = false;
          break;
        case PassOperation::kCopy:
          if (!Copy(file.name)) result = false;
          break;
        case PassOperation::kMove:
          switch (Move(file.name)) {
            case CopyOneFileResult::kCopied:
              break;
            // The copy exists but its source remains, so the name is queued for the second delete
            // below, and the fall through marks the pass as failed as well.
            case CopyOneFileResult::kCopiedNotDeleted:
              not_deleted.push_back(file.name);
              [[fallthrough]];
            case CopyOneFileResult::kFailed:
              result = false;
              break;
          }
          break;
        case PassOperation::kFtpUpload:
          if (!Upload(file.name)) result = false;
          break;
      }
    }
    for (const std::string& name : not_deleted) {
      bool deleted = ShellDeleteFile(folder_ + name, handler_.use_recycle_bin, handler_.trash);
      Debug("Debug: . File: " + folder_ + name + " move/delete" + SuccessText(deleted));
      if (!deleted) result = false;
    }
    return result;
  }

 private:
  void Debug(const std::string& line) {
    if (handler_.debug) handler_.log.Log(line, settings_.job_name);
  }

  // `source` here is the file's name or path for the entry; the hive comes from the handler's own
  // `source`, a different thing.
  void Entry(uint16_t code, const std::string& source, bool success, const std::string& target) {
    handler_.operation_log.Write(code, settings_.job_name, source, success, handler_.source.hive,
                                 kRootKey, target);
  }

  bool Delete(const std::string& name) {
    std::string source = folder_ + name;
    bool deleted = ShellDeleteFile(source, handler_.use_recycle_bin, handler_.trash);
    Debug("Debug: . File: " + source + " delete" + SuccessText(deleted));
    Entry(kOpFileDelete, source, deleted, " ");
    return deleted;
  }

  bool Copy(const std::string& name) {
    std::string source = folder_ + name;
    std::string target = PassTargetName(settings_.target, name, settings_.target_case,
                                        settings_.unique_names, &handler_.clock);
    // The `false` is the one argument where Move passes true: a copy leaves its source in place.
    bool copied = CopyOneFile(handler_, source, target, settings_.block_size, settings_.keep_date,
                              false, settings_.newer_only) == CopyOneFileResult::kCopied;
    Debug("Debug: . File: " + source + " copy" + SuccessText(copied) +
          (settings_.unique_names ? " to: " + target : ""));
    Entry(kOpFileCopy, source, copied, target);
    // Recorded only after success, since a later source deletion relies on this set and must not
    // take a file whose copy failed.
    if (copied && settings_.copied) settings_.copied->insert(source);
    return copied;
  }

  // Returns the three-way result instead of a bool, because Run must tell a failed copy from a
  // copy whose source is still there. Both are logged as a failed move.
  CopyOneFileResult Move(const std::string& name) {
    std::string source = folder_ + name;
    std::string target =
        PassTargetName(settings_.target, name, settings_.target_case, false, &handler_.clock);
    CopyOneFileResult moved = CopyOneFile(handler_, source, target, settings_.block_size,
                                          settings_.keep_date, true, settings_.newer_only);
    if (moved != CopyOneFileResult::kCopied) Debug("Debug: . File: " + source + " move failed");
    return moved;
  }

  // `settings_.ftp` is dereferenced unchecked, so an upload pass needs an open connection. The
  // remote name has no folder part and lands in the server's current folder; with target case 1,
  // "Report.TXT" is sent as "report.txt".
  bool Upload(const std::string& name) {
    std::string source = folder_ + name;
    FtpConnection& ftp = *settings_.ftp;
    if (settings_.transfer_type == 0 || settings_.transfer_type == 1) {
      ftp.SetTransferType(settings_.transfer_type == 1);
    }
    bool sent = ftp.PutFile(source, InCase(name, settings_.target_case));
    Debug("Debug: . File: " + source + " upload" + SuccessText(sent));
    // The local path as target, so that the entry's size field is the local file's.
    Entry(kOpFtpSend, name, sent, source);
    return sent;
  }

  HandlerContext& handler_;
  const PassSettings& settings_;
  std::string folder_;
};

}  // namespace

const char* SuccessText(bool success) { return success ? " successful" : " failed"; }

// Only the part after the last "/" changes: "Data/Report.TXT" with target case 1 gives
// "Data/report.txt".
std::string InCase(const std::string& path, int32_t target_case) {
  if (target_case != 1 && target_case != 2) return path;
  std::string folder = FolderPart(path);
  std::string name = NamePart(path);
  return folder + (target_case == 1 ? ToLowerAscii(name) : ToUpperAscii(name));
}

std::vector<DirectoryEntry> ListMatchingFiles(const std::string& pattern) {
  std::string name_pattern = NamePart(pattern);
  std::optional<std::vector<DirectoryEntry>> entries =
      ListDirectoryEntries(ListedFolder(FolderPart(pattern)));
  std::vector<DirectoryEntry> files;
  // An unreadable folder and one without matches both give an empty list, so a pass treats them
  // alike.
  if (!entries) return files;
  for (DirectoryEntry& entry : *entries) {
    if (entry.info.kind == FileKind::kRegular && !Hidden(entry.name) &&
        MatchesWildcard(entry.name, name_pattern)) {
      files.push_back(std::move(entry));
    }
  }
  return files;
}

std::string PassTargetName(const std::string& target, const std::string& name, int32_t target_case,
                           bool unique_names, Clock* clock) {
  // The case is set before the free name is sought: a name made upper case only afterwards
  // could be one that is taken.
  if (unique_names) return UniqueDatedFileName(InCase(target, target_case), clock);
  // With target case 1, target "out/" and name "A.txt" give "out/a.txt". A target without a final
  // "/" ignores `name`, so every file of the pass gets the same target.
  return InCase(target.ends_with('/') ? target + name : target, target_case);
}

bool ProcessMatchingFiles(HandlerContext& handler, PassOperation operation,
                          const PassSettings& settings) {
  return FilePass(handler, settings).Run(operation);
}

bool ProcessSubfolders(HandlerContext& handler, const std::string& source_folder,
                       const std::string& target_folder, const PassSettings& settings) {
  std::optional<std::vector<DirectoryEntry>> entries =
      ListDirectoryEntries(ListedFolder(source_folder));
  if (!entries) return true;
  bool result = true;
  for (const DirectoryEntry& entry : *entries) {
    // Skipping links also keeps the walk finite: a link to a parent folder would otherwise lead
    // back into the same tree.
    if (entry.info.kind != FileKind::kDirectory || entry.link || Hidden(entry.name)) continue;
    std::string source = source_folder + entry.name + "/";
    std::string target = target_folder + entry.name + "/";
    MakeDirectory(target_folder + entry.name);
    PassSettings sub = settings;
    sub.pattern = source + "*.*";
    sub.target = target;
    sub.unique_names = false;
    bool copied = ProcessMatchingFiles(handler, PassOperation::kCopy, sub);
    // Called before either result is tested, so a failed file pass does not keep the deeper
    // folders from being copied.
    bool walked = ProcessSubfolders(handler, source, target, sub);
    if (!copied || !walked) result = false;
  }
  return result;
}

// On entry the server's current folder must be the one that corresponds to `source_folder`, and
// `return_folder` must name it, because subfolders are entered by bare name relative to it.
bool ProcessFtpSubfolders(HandlerContext& handler, const std::string& source_folder,
                          const PassSettings& settings, const std::string& return_folder) {
  std::optional<std::vector<DirectoryEntry>> entries =
      ListDirectoryEntries(ListedFolder(source_folder));
  if (!entries) return true;
  FtpConnection& ftp = *settings.ftp;
  bool result = true;
  for (const DirectoryEntry& entry : *entries) {
    if (entry.info.kind != FileKind::kDirectory || entry.link || Hidden(entry.name)) continue;
    // The name is tried as it stands first, so an existing "Reports" is used; only if that fails
    // is "reports" made and entered. The operation log gets an entry for the attempt to make it,
    // successful or not.
    bool entered = ftp.ChangeFolder(entry.name);
    if (!entered) {
      std::string lower = ToLowerAscii(entry.name);
      bool made = ftp.MakeFolder(lower);
      handler.operation_log.Write(kOpFtpCreateDir, settings.job_name, lower, made,
                                  handler.source.hive, kRootKey, " ");
      entered = made && ftp.ChangeFolder(lower);
    }
    if (!entered) {
      result = false;
      // Nothing was entered, so there is no remote folder to go back from.
      continue;
    }
    std::string source = source_folder + entry.name + "/";
    PassSettings sub = settings;
    sub.pattern = source + "*.*";
    bool sent = ProcessMatchingFiles(handler, PassOperation::kFtpUpload, sub);
    // `working_folder()` is read while the server is inside the entered folder, which gives the
    // nested walk its own place to return to after each of its subfolders.
    bool walked = ProcessFtpSubfolders(handler, source, sub, ftp.working_folder());
    if (!sent || !walked) result = false;
    // Without this step the next sibling would be looked for, or made, inside the folder just
    // finished.
    ftp.ChangeFolder(return_folder);
  }
  return result;
}

}  // namespace vx
