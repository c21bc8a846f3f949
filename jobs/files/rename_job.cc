/*
 * Renames files without replacing an existing target, and copies and deletes instead when source
 * and target lie on different file systems. RunRenameJob checks each source, calls
 * MoveFileNoReplace and logs the result. MoveFileNoReplace turns to CopyAcross only when the
 * rename reports another file system.
 */
#include "jobs/files/rename_job.h"

#include <optional>

#include "jobs/files/copy_blocks.h"
#include "jobs/files/copy_one_file.h"
#include "jobs/files/file_job_lists.h"
#include "platform/directory.h"
#include "platform/file_handle.h"
#include "platform/file_info.h"
#include "platform/rename_file.h"
#include "store/store_source.h"
#include "store/value_read.h"

namespace vx {
namespace {

bool CopyAcross(HandlerContext& handler, const std::string& source, const std::string& target) {
  std::optional<FileHandle> in = FileHandle::OpenForReading(source);
  std::optional<FileInfo> info = in ? in->Info() : std::nullopt;
  if (!info) return false;
  // An existing target ends the function here, ahead of the clean-up at the end, which would
  // otherwise delete a file that this call did not create.
  std::optional<FileHandle> out = FileHandle::CreateNewForWriting(target);
  if (!out) return false;
  // The time is set after the contents, because writing would change it again.
  bool copied = CopyBlocks(*in, *out, kDefaultCopyBlockSize, kCopyRunBytes, handler.pump) &&
                out->SetModified(info->modified_ns) && out->SetMode(info->mode);
  // Close stands on the left so that it runs even after a failed copy. Its own failure counts too,
  // as late write errors can surface there.
  copied = out->Close() && copied;
  std::string ignored;
  if (copied && RemoveTree(source, &ignored)) return true;
  RemoveTree(target, &ignored);
  return false;
}

}  // namespace

bool MoveFileNoReplace(HandlerContext& handler, const std::string& source,
                       const std::string& target) {
  std::string error;
  switch (RenameNoReplace(source, target, &error)) {
    case RenameStatus::kRenamed:
      return true;
    case RenameStatus::kOtherFileSystem:
      return CopyAcross(handler, source, target);
    case RenameStatus::kTargetExists:
    case RenameStatus::kFailed:
      return false;
  }
  return false;
}

JobOutcome RunRenameJob(HandlerContext& handler, const JobRun& run) {
  TBrellRegIniFile store(handler.source, handler.job_group_key);
  const std::string& job = run.job_name;
  std::vector<std::string> sources = ReadFileList(store, job, kSourceList);
  bool stop_after_fail = ReadValue(store, job, values::kStopAfterFail);
  auto debug = [&](const std::string& line) {
    if (handler.debug) handler.log.Log(line, job);
  };
  bool result = false;
  for (const std::string& source : sources) {
    for (const std::string& target : ReadFileList(store, job, kTargetList)) {
      // Looked up again for each pair: once a source has been renamed to its first target, the
      // next target finds it gone and the job ends as failed.
      std::optional<FileInfo> file = StatFile(source);
      if (!file || file->kind != FileKind::kRegular) {
        debug("Debug: . rename failure, source file not found");
        return JobOutcome::kFailed;
      }
      result = MoveFileNoReplace(handler, source, target);
      debug("Debug: . File: " + source + (result ? " renamed!" : " rename failed!"));
      handler.operation_log.Write(kOpFileRename, job, source, result, handler.source.hive, kRootKey,
                                  target);
      if (!result && stop_after_fail) return JobOutcome::kFailed;
    }
  }
  return result ? JobOutcome::kSucceeded : JobOutcome::kFailed;
}

}  // namespace vx
