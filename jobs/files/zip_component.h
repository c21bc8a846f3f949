#ifndef VANTORIX_JOBS_FILES_ZIP_COMPONENT_H_
#define VANTORIX_JOBS_FILES_ZIP_COMPONENT_H_

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace vx {

struct TZipAddOptions {
  // Store each file's folders, relative to RootDir, before its name.
  bool AddDirNames = false;
  // Add files whose names begin with "."; without it they are passed over.
  bool AddHiddenFiles = false;
};

struct TZipExtrOptions {
  // Recreate the entries' folders below ExtrBaseDir; without it every file lands in ExtrBaseDir.
  bool ExtrDirNames = false;
  // Replace existing files (unzip -o); without it an existing file is kept (unzip -n).
  bool ExtrOverWrite = false;
  // Only replace existing files that are older than their entries, and create nothing new
  // (unzip -fo).
  bool ExtrFreshen = false;
  // The most bytes one extraction may write, counted as they are written (an archive's declared
  // sizes may lie); the free space of ExtrBaseDir's file system at the start bounds it too.
  uint64_t ExtrMaxBytes = std::numeric_limits<uint64_t>::max();
  // The most entries an archive may hold for anything to be extracted from it.
  int64_t ExtrMaxEntries = std::numeric_limits<int64_t>::max();
};

// The zip component of the zip and unzip jobs: the caller sets the properties and calls Add or
// Extract, as with the desktop edition's component, and reads how it went afterwards. Created
// and dropped within one handler run.
//
// Extract writes below ExtrBaseDir and nowhere else. An entry is refused, and not written, when
// its name is absolute, holds ".." or a backslash, or when it is a symbolic link whose target
// could lead outside the folder; a folder on the way that is a link is never followed. Every
// other entry is still extracted.
class TBrellZip {
 public:
  // The archive.
  std::string ZipFilename;
  // Add: the paths of the files to add. Extract: the entry names to extract ("*" and "?"
  // match as in the file jobs' patterns); empty extracts every entry.
  std::vector<std::string> FSpecArgs;
  // Add with AddDirNames: the folder the stored names are relative to. Names are never stored
  // absolute: a file outside RootDir is stored by its name alone.
  std::string RootDir;
  TZipAddOptions AddOptions;
  std::string ExtrBaseDir;
  TZipExtrOptions ExtrOptions;
  // A service has no one to ask or show anything to: with Unattended the component only records
  // its problems (Problems(), ErrorText()); without it it also prints them on standard error,
  // for a person running it by hand.
  bool Unattended = false;
  // Called between entries and while an archive is written, so that a long run lets the
  // scheduler's passes go on (may be empty).
  std::function<void()> OnProgress;

  // Adds the files of FSpecArgs to ZipFilename, creating the archive when it is missing. False
  // when the archive cannot be read or written, or a file could not be added (the others are).
  bool Add();
  // Extracts ZipFilename into ExtrBaseDir, which must exist. False when the archive cannot be
  // read, or any selected entry was refused or could not be written (the others are). An
  // archive with more entries than ExtrMaxEntries is not extracted at all; an extraction that
  // would write more than ExtrMaxBytes or the free space stops there, and the file it was
  // writing is removed (LimitText() says which limit).
  bool Extract();

  // Files added or entries written (folders included) by the last operation.
  int SuccessCnt() const { return success_count_; }
  // Why the last operation failed; empty when it did not.
  const std::string& ErrorText() const { return error_text_; }
  // Entry names that the last Extract refused because they would lead outside ExtrBaseDir.
  const std::vector<std::string>& RefusedEntries() const { return refused_; }
  // "<file or entry>: <why>" for each file or entry that the last operation could not handle,
  // refused entries apart.
  const std::vector<std::string>& Problems() const { return problems_; }
  // Why the last Extract stopped at a limit; empty when it did not.
  const std::string& LimitText() const { return limit_text_; }

 private:
  void Reset();
  void Problem(std::string text);
  void Refuse(const std::string& name);
  bool Fail(std::string text);
  // Whether FSpecArgs selects the entry named `name`.
  bool Selected(const std::string& name) const;
  std::string StoredName(const std::string& path) const;
  // The limit text for the entry `entry`, stopped by the free space or by ExtrMaxBytes.
  std::string LimitReached(const std::string& entry, bool free_space_bound) const;

  int success_count_ = 0;
  std::string error_text_;
  std::vector<std::string> refused_;
  std::vector<std::string> problems_;
  std::string limit_text_;
};

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_ZIP_COMPONENT_H_
