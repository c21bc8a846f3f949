#ifndef VANTORIX_JOBS_FILES_FILE_PASS_H_
#define VANTORIX_JOBS_FILES_FILE_PASS_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "jobs/files/copy_one_file.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/ftp_connection.h"
#include "runtime/job_handler.h"

namespace vx {

// The file pass engine: one operation applied to every file that a pattern names and that
// passes the age filters, and the walk that repeats a copy for every subfolder. The file jobs
// and the FTP job's upload read their values from the store and hand them in; the engine reads
// nothing from the store. It writes its job-log and debug lines (with the job's name) through
// `handler.log` and one file-operation entry per copied or deleted file through
// `handler.operation_log`. Everything it keeps is in locals, so that the nested passes the pump
// runs while a file is copied cannot disturb it.
//
// Paths use "/": a pattern's folder part is everything up to and including its last "/", its
// last component may hold "*" and "?". A target that ends in "/" is a folder, anything else a
// file name. File names are bytes: blanks, quotes, "*", "?", a leading "-" or bytes that are no
// UTF-8 are copied, moved, deleted and logged like any other name.

// What a pass does to each file; the values are the job types they serve, and 20 the FTP job's
// upload, which has its own per-file step and subfolder walk.
enum class PassOperation : int32_t {
  kDelete = 2,
  kCopy = 4,
  kMove = 11,
  kFtpUpload = 20,
};

struct PassSettings {
  // Carried into every line and file-operation entry.
  std::string job_name = "";
  std::string pattern = "";
  // Copy and move only.
  std::string target = "";
  // iTargetCase: 0 keep, 1 lower, 2 upper case; applied to the file names the pass creates,
  // never to the folders the administrator named (Linux names are case-sensitive).
  int32_t target_case = 0;
  // iDaysSelNum and iOldDaysSelNum (AgeExclusion); 0 or less is off.
  int32_t new_days = 0;
  int32_t old_days = 0;
  int32_t block_size = kDefaultCopyBlockSize;
  // bFileSetOrigDate.
  bool keep_date = false;
  // bFileNewerOnly.
  bool newer_only = false;
  // A pattern that matches no file is a silent success.
  bool no_match_success = false;
  // Copy only: each target name is a dated unique name (bCreateUniqueName).
  bool unique_names = false;
  // FTP upload only: the open connection whose current folder receives the files, and the
  // transfer type set before each file (0 binary, 1 ASCII, other values leave it).
  FtpConnection* ftp = nullptr;
  int32_t transfer_type = 0;
  // Copy only: when given, the source path of every file copied is added, so that a source
  // deletion afterwards can take exactly those.
  std::set<std::string>* copied = nullptr;
};

// " successful" or " failed": how the file jobs' debug lines end.
const char* SuccessText(bool success);

// `path` with its name part lower-cased for target case 1, upper-cased for 2, else unchanged.
std::string InCase(const std::string& path, int32_t target_case);

// The files a pattern names, in listing (byte) order: entries of its folder whose names match
// its last component and that are regular files (links followed), not hidden (a leading ".")
// and not system files (neither file nor folder). Empty when the folder cannot be read.
std::vector<DirectoryEntry> ListMatchingFiles(const std::string& pattern);

// The name a copy of the file `name` gets: with `unique_names` a dated unique name
// (UniqueDatedFileName) of the target taken as prefix, else the target plus `name` when the
// target is a folder, else the target itself; the file name in `target_case`. Empty when no
// dated name of the day is free.
std::string PassTargetName(const std::string& target, const std::string& name, int32_t target_case,
                           bool unique_names, Clock* clock);

// Applies `operation` to every matching file of `settings.pattern`. True when every operation
// on a file succeeded; with no matching file, true only when `no_match_success` is set, else
// the job-log line "Job . <delete|copy|move> failed, <pattern> not found" and false. A move
// copies and then deletes the source; a source that could not be deleted is tried once more
// after the last file, and the pass fails either way.
bool ProcessMatchingFiles(HandlerContext& handler, PassOperation operation,
                          const PassSettings& settings);

// The copy of every subfolder of `source_folder` (both folders end in "/"), level by level:
// each non-hidden folder (a link to a folder is not followed) is created below
// `target_folder` (one level; an error, an existing folder for one, is ignored), all its files
// are copied there whatever the top-level pattern was, and its own subfolders follow. True
// when every pass and every nested walk succeeded.
bool ProcessSubfolders(HandlerContext& handler, const std::string& source_folder,
                       const std::string& target_folder, const PassSettings& settings);

// The FTP upload of every subfolder of `source_folder` (ending in "/"), level by level: each
// non-hidden folder is entered on the server below the current remote folder (made, in lower
// case, when it cannot be entered; one that still cannot be entered is skipped and counts as a
// failure), all its files are uploaded there, its own subfolders follow, and the remote folder
// goes back to `return_folder` (absolute). True when every subfolder was entered and every pass
// succeeded.
bool ProcessFtpSubfolders(HandlerContext& handler, const std::string& source_folder,
                          const PassSettings& settings, const std::string& return_folder);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_FILE_PASS_H_
