/*
 * Copies each matching file to all targets of the job and deletes it once the last copy has
 * succeeded. The targets are resolved first for a source entry, then its files are taken one at a
 * time, each through CopyOneFile for every target. One result is carried through all entries and
 * only ever turns false.
 */
#include "jobs/files/alternate_copy.h"

#include "jobs/files/copy_one_file.h"
#include "jobs/files/copy_target.h"
#include "jobs/files/file_job_lists.h"
#include "jobs/files/file_pass.h"
#include "jobs/files/path_parts.h"
#include "jobs/files/shell_delete.h"
#include "store/store_source.h"
#include "store/value_read.h"

namespace vx {
namespace {

// Fixed for this engine, which does not read the job's stored buffer size.
constexpr int32_t kAlternateBlockSize = 8192;

}  // namespace

bool AlternateCopy(HandlerContext& handler, TBrellRegIniFile& store, const std::string& job,
                   const std::vector<std::string>& sources) {
  bool unique_names = ReadValue(store, job, values::kCreateUniqueName);
  int32_t target_case = ReadValue(store, job, values::kTargetCase);
  bool keep_date = ReadValue(store, job, values::kFileSetOrigDate);
  bool newer_only = ReadValue(store, job, values::kFileNewerOnly);
  bool stop_after_fail = ReadValue(store, job, values::kStopAfterFail);
  auto debug = [&](const std::string& line) {
    if (handler.debug) handler.log.Log(line, job);
  };

  bool result = true;
  for (const std::string& source : sources) {
    std::vector<std::string> targets;
    // The target list is read again for each source entry, because resolving a target takes the
    // source into account.
    for (const std::string& target : ReadFileList(store, job, kTargetList)) {
      targets.push_back(ResolveCopyTarget(target, source, &handler.clock));
    }
    std::string folder = FolderPart(source);
    for (const DirectoryEntry& file : ListMatchingFiles(source)) {
      std::string path = folder + file.name;
      bool all_copied = true;
      for (const std::string& target : targets) {
        std::string name =
            PassTargetName(target, file.name, target_case, unique_names, &handler.clock);
        // The engine is told not to delete the source, since later targets still need it. A target
        // refused as not older under newer_only also counts as a failed copy, so the file then
        // stays.
        bool copied = CopyOneFile(handler, path, name, kAlternateBlockSize, keep_date, false,
                                  newer_only) == CopyOneFileResult::kCopied;
        debug("Debug: . File: " + path + " copy" + SuccessText(copied) +
              (unique_names ? " to: " + name : ""));
        // Written for failed copies too, and whether or not debug is on.
        handler.operation_log.Write(kOpFileCopy, job, path, copied, handler.source.hive, kRootKey,
                                    name);
        if (copied) continue;
        all_copied = false;
        result = false;
        // Leaves only the target loop; all_copied is already false, so the deletion below is
        // skipped.
        if (stop_after_fail) break;
      }
      // A file that went nowhere is never deleted.
      if (all_copied && !targets.empty()) {
        bool deleted = ShellDeleteFile(path, handler.use_recycle_bin, handler.trash);
        debug("Debug: . File: " + path + " delete" + SuccessText(deleted));
        if (!deleted) result = false;
      }
      // Ends the files of this source entry; the outer loop still goes on to the next one.
      if (stop_after_fail && !result) break;
    }
  }
  return result;
}

}  // namespace vx
